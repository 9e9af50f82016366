/*
 * Remembers what the program put on the clipboard as a keyed SHA-256 hash, so that clearOwn takes
 * it off only while the clipboard still holds it. copySecret adds a single-shot timer whose
 * timeout calls secretExpired, which runs clearOwn.
 */
#include "core/Clipboard.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QTimer>

// Each instance has its own 32-byte key, filled as 8 random 32-bit words, so its hashes never
// match those of another run.
Clipboard::Clipboard() : m_key(32, Qt::Uninitialized) {
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(m_key.data()),
                                          m_key.size() / 4);
}

Clipboard::~Clipboard() = default;

QByteArray Clipboard::hashOf(const QString &text) const {
    return QMessageAuthenticationCode::hash(text.toUtf8(), m_key, QCryptographicHash::Sha256);
}

void Clipboard::remember(const QString &text) {
    // An empty copy is not told apart from a clipboard holding no text at all (an image the
    // user copied since): nothing is remembered, and nothing is taken off for it.
    if (text.isEmpty())
        m_copied.clear();
    else
        m_copied = hashOf(text);
}

void Clipboard::copy(const QString &text) {
    // A plain copy stops a pending secret's timer; otherwise its expiry would take off this newer
    // text, whose hash m_copied now holds.
    if (m_timer)
        m_timer->stop();
    setText(text);
    remember(text);
}

void Clipboard::copySecret(const QString &text, int seconds) {
    setSecretText(text);
    remember(text);
    if (!m_timer) {
        m_timer = std::make_unique<QTimer>();
        m_timer->setObjectName(QStringLiteral("TimerClipboard"));
        m_timer->setSingleShot(true);
        QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(),
                         [this] { secretExpired(); });
    }
    // A second secret restarts the timer for its full time; seconds of 0 or less leave it stopped.
    m_timer->stop();
    if (seconds > 0)
        m_timer->start(seconds * 1000);
}

bool Clipboard::clearOwn() {
    if (m_timer)
        m_timer->stop();
    // With nothing remembered the clipboard is not even read.
    if (m_copied.isEmpty())
        return false;
    const bool ours = hashOf(text()) == m_copied;
    // The remembered hash is dropped either way, so a second call does nothing.
    m_copied.clear();
    if (ours)
        clear();
    return ours;
}

bool Clipboard::secretPending() const {
    return m_timer && m_timer->isActive();
}

void Clipboard::secretExpired() {
    clearOwn();
}
