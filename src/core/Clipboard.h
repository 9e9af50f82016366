#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

class QTimer;

// The system clipboard and the desktop's "open this" action, injectable so that tests neither
// touch the real clipboard nor start a browser.
class Clipboard {
public:
    Clipboard();
    virtual ~Clipboard();
    virtual void setText(const QString &text) = 0;
    // A password: clipboard managers are told not to keep it in their history.
    virtual void setSecretText(const QString &text) { setText(text); }
    virtual QString text() const = 0;
    virtual void clear() = 0;

    // What the program copies: remembered (by a keyed hash, never the text) so that it is
    // taken off again only while the clipboard still holds it, and what the user copied since
    // stays. A secret is marked for clipboard managers and taken off after `seconds` (0: not
    // by time; a lock takes it off, and the exit when the user asked for that).
    void copy(const QString &text);
    void copySecret(const QString &text, int seconds);
    // Takes off what the program copied last, when the clipboard still holds it (at a lock, at
    // the exit, when a secret's time is up); true when it did.
    bool clearOwn();
    // Whether a copied secret waits for its time to be up.
    bool secretPending() const;
    // A secret's time is up: the timer calls it, and tests do.
    void secretExpired();

private:
    QByteArray hashOf(const QString &text) const;
    void remember(const QString &text);
    QByteArray m_key;
    QByteArray m_copied; // the keyed hash of what the program put there last
    std::unique_ptr<QTimer> m_timer;
};

class Desktop {
public:
    virtual ~Desktop() = default;
    // Opens a web address or a file with the program the desktop associates with it.
    virtual bool open(const QString &target) = 0;
};
