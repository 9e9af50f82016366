/*
 * Connects a ShortcutTable to a platform key backend. The backend's handler passes each key event
 * to the table, and every change of shortcut texts, boss-key state or paste entries rebuilds the
 * grabbed combinations. Paste entries hold only a marker in the table; their text is asked of the
 * PasteSource when the key fires.
 */
#include "tray/GlobalKeys.h"

#include "platform/GlobalKeyBackend.h"
#include "settings/ShortcutText.h"
#include "storage/Crypto.h"
#include "tray/VirtualKeys.h"

#include <sodium.h>

namespace {
const QString kPasteMarker = QStringLiteral("paste");

// Maps a left modifier key code to the backend's modifier bit; any other code gives 0.
int maskOfModifier(int modKey) {
    switch (modKey) {
    case vk::LShift:
        return vk::MaskShift;
    case vk::LControl:
        return vk::MaskCtrl;
    case vk::LMenu:
        return vk::MaskAlt;
    default:
        return 0;
    }
}
} // namespace

GlobalKeys::GlobalKeys(GlobalKeyBackend &backend, std::function<void()> onBossKey, QObject *parent)
    : QObject(parent), m_backend(backend), m_onBossKey(std::move(onBossKey)) {
    m_table.InitShortcuts(3);
    m_backend.setHandler([this](int vk, bool down) { return keyEvent(vk, down); });
}

GlobalKeys::~GlobalKeys() {
    // Releases the grabs first, then drops the handler that captured this.
    m_backend.setCombos({});
    m_backend.setHandler({});
}

void GlobalKeys::setShortcuts(const QStringList &texts) {
    m_table.ParseShortcuts(texts);
    // Reapplying the boss-key state after parsing also rebuilds the grabbed combinations.
    setBossKeyEnabled(m_bossKeyEnabled);
}

void GlobalKeys::setBossKeyEnabled(bool enabled) {
    m_bossKeyEnabled = enabled;
    // An entry without a text neither acts nor is grabbed.
    m_table.Shortcuts[ShortcutTable::kBossKey].Text =
        enabled ? ShortcutTable::kBossMarker : QString();
    updateCombos();
}

void GlobalKeys::setPasteSource(PasteSource source, const std::array<bool, 3> &present) {
    m_source = std::move(source);
    // The table holds only which entries act: a marker, never the text itself.
    QStringList markers;
    for (const bool there : present)
        markers << (there ? kPasteMarker : QString());
    m_table.SetPasteTexts(markers);
    updateCombos();
}

void GlobalKeys::SetPasteTexts(const QString &userId, const QString &password, const QString &url) {
    const QStringList texts{userId, password, url};
    // The lambda keeps its own copy of the three texts; value() gives an empty string for any
    // other entry.
    setPasteSource([texts](int entry) { return texts.value(entry); },
                   {!userId.isEmpty(), !password.isEmpty(), !url.isEmpty()});
}

QString GlobalKeys::pasteText(int entry) const {
    if (entry < 0 || entry >= int(m_table.Shortcuts.size()) ||
        m_table.Shortcuts[std::size_t(entry)].Text != kPasteMarker || !m_source)
        return {};
    return m_source(entry);
}

void GlobalKeys::updateCombos() {
    std::vector<KeyCombo> combos;
    for (const ShortcutTable::Combo &combo : m_table.activeCombos())
        combos.push_back({maskOfModifier(combo.ModKey), combo.KeyCode});
    m_unavailable.clear();
    // setCombos returns the combinations it could not grab; each one is named from its "mask|vk"
    // text.
    for (const KeyCombo &taken : m_backend.setCombos(combos))
        m_unavailable << GetShortcutName(
            QStringLiteral("%1|%2").arg(taken.modifierMask).arg(taken.vk));
}

bool GlobalKeys::keyEvent(int vk, bool down) {
    // The callback returns true when an entry acted: the boss key always, and a paste entry only
    // when its source gives non-empty text.
    const ShortcutTable::Outcome outcome = m_table.keyEvent(vk, down, [this](int entry) {
        const QString &text = m_table.Shortcuts[std::size_t(entry)].Text;
        if (text == ShortcutTable::kBossMarker) {
            if (m_onBossKey)
                m_onBossKey();
            return true;
        }
        if (text.isEmpty() || !m_source)
            return false;
        QString typed = m_source(entry);
        if (typed.isEmpty())
            return false;
        std::u16string keys = typed.toStdU16String();
        // The QString is wiped once it is converted, and the UTF-16 buffer is zeroed right after
        // typing.
        crypto::wipe(typed);
        m_backend.typeText(keys);
        sodium_memzero(keys.data(), keys.size() * sizeof(char16_t));
        return true;
    });
    return outcome.withhold;
}
