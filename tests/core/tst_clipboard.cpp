// What the program copies leaves the clipboard again only while the clipboard still holds it:
// after a secret's time, at a lock and at the exit. What the user copied since stays.
#include "TestServices.h"

#include <QtTest>

class TstClipboard : public QObject {
    Q_OBJECT
private slots:
    void aSecretLeavesAfterItsTimeUnlessReplaced_data() {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<bool>("userCopiesSince");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<QString>("afterwards");
        QTest::newRow("still there") << 10 << false << true << QString();
        QTest::newRow("the user copied since") << 10 << true << true << QStringLiteral("mine");
        QTest::newRow("never taken off by time") << 0 << false << false << QStringLiteral("pw-1");
    }
    void aSecretLeavesAfterItsTimeUnlessReplaced() {
        QFETCH(int, seconds);
        QFETCH(bool, userCopiesSince);
        QFETCH(bool, pending);
        QFETCH(QString, afterwards);
        MemoryClipboard clipboard;
        clipboard.copySecret(QStringLiteral("pw-1"), seconds);
        QVERIFY(clipboard.secret);
        QCOMPARE(clipboard.secretPending(), pending);
        if (userCopiesSince)
            clipboard.setText(QStringLiteral("mine"));
        if (pending)
            clipboard.secretExpired();
        QCOMPARE(clipboard.text(), afterwards);
        QVERIFY(!clipboard.secretPending());
    }

    void theTimerTakesItOff() {
        MemoryClipboard clipboard;
        clipboard.copySecret(QStringLiteral("pw-2"), 1);
        QTRY_COMPARE_WITH_TIMEOUT(clipboard.text(), QString(), 3000);
    }

    // At a lock or the exit: the last thing the program put there, if it is still there.
    void clearOwnTakesOffOnlyWhatIsStillOurs() {
        MemoryClipboard clipboard;
        QVERIFY(!clipboard.clearOwn()); // nothing copied yet
        clipboard.setText(QStringLiteral("the user's"));
        QVERIFY(!clipboard.clearOwn());
        QCOMPARE(clipboard.text(), QStringLiteral("the user's"));

        clipboard.copy(QStringLiteral("alice.z"));
        QVERIFY(clipboard.clearOwn());
        QCOMPARE(clipboard.text(), QString());

        // An empty copy is not told apart from a clipboard without text (an image copied
        // since): it is never taken off for it.
        clipboard.copy(QString());
        QVERIFY(!clipboard.clearOwn());

        clipboard.copySecret(QStringLiteral("pw-3"), 10);
        clipboard.setText(QStringLiteral("copied since"));
        QVERIFY(!clipboard.clearOwn());
        QCOMPARE(clipboard.text(), QStringLiteral("copied since"));
        QVERIFY(!clipboard.secretPending());
    }
};

QTEST_MAIN(TstClipboard)
#include "tst_clipboard.moc"
