// Renders every window of the program over a small demonstration vault into PNG files, for the
// README. Run: ./build/tools/ombrivo_screenshots docs/screenshots
#include "TestServices.h"

#include "exchange/Import.h"
#include "maintenance/FrmImport.h"
#include "maintenance/FrmTool.h"
#include "records/CategoryStore.h"
#include "records/FrmAbout.h"
#include "records/FrmData.h"
#include "records/FrmFind.h"
#include "records/FrmGenerate.h"
#include "records/FrmMain.h"
#include "records/RecordStore.h"
#include "settings/FrmSetting.h"
#include "users/FrmLogin.h"
#include "users/FrmLoosenLock.h"
#include "users/FrmNewUser.h"
#include "users/FrmUser.h"
#include "users/Session.h"
#include "users/UserStore.h"
#include "vault/Vault.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <cstdio>

namespace {

// Shows the window and lets pending events run so that its layout and painting are done before
// grab() copies it into FOLDER/name.png; the window is hidden again afterwards, so each picture
// holds one window alone.
void save(QWidget &window, const QString &folder, const char *name) {
    window.show();
    QApplication::processEvents();
    window.grab().save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    window.hide();
}

} // namespace

int main(int argc, char **argv) {
    // Set before the QApplication is built, because the platform plugin is chosen when it is
    // constructed; the offscreen platform lets every window render with no display attached.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // mkpath also creates any missing parent folders and succeeds when the folder already exists.
    QDir().mkpath(folder);

    TestEnvironment env;
    // The vault file has to be created before it can be opened, and it must hold a registered user
    // before login can return a session for the record and settings windows.
    Vault::create(env.dataFile());
    auto vault = Vault::open(env.dataFile());
    vault->setKdfParams(crypto::KdfParams::minimal());
    const QString user = QStringLiteral("张三");
    vault->users().registerUser(user, QStringLiteral("demo-password"), QDate(2026, 1, 1),
                                env.folder.path());
    auto session =
        std::make_shared<Session>(*vault->users().login(user, QStringLiteral("demo-password")));
    RecordStore records = vault->records(*session);
    // Five demonstration accounts across four types; each is added with the same password and date
    // and an empty last field.
    const struct {
        const char *type, *name, *id, *url;
    } demo[] = {
        {"银行帐号", "招商银行", "zhangsan01", "https://www.cmbchina.com"},
        {"网站帐号", "哔哩哔哩", "zhangsan_bili", "https://www.bilibili.com"},
        {"邮箱帐号", "QQ邮箱", "10001", "https://mail.qq.com"},
        {"网站帐号", "GitHub", "zhangsan", "https://github.com"},
        {"游戏帐号", "Steam", "zs_gamer", "https://store.steampowered.com"},
    };
    for (const auto &d : demo)
        records.add({QString::fromUtf8(d.type),
                     QString::fromUtf8(d.name),
                     QString::fromUtf8(d.id),
                     QStringLiteral("s3cret!"),
                     QStringLiteral("2020-05-01"),
                     QString::fromUtf8(d.url),
                     {}});
    env.settings.setLastUser(user);
    const Services services = env.services();

    FrmLogin login(*vault, services);
    save(login, folder, "login");
    FrmNewUser registration(*vault, services);
    save(registration, folder, "register");
    // A fixed size keeps the main window's picture the same from one run to the next.
    FrmMain main(*vault, session, services);
    main.resize(860, 480);
    save(main, folder, "main");
    // Opens the first listed record in Look mode; the list is never empty here because the five
    // demonstration records were added above.
    FrmData editor(*vault, *session, services, FrmData::Mode::Look, records.list().front().id, {});
    save(editor, folder, "record");
    FrmFind find({}, services);
    save(find, folder, "search");
    FrmSetting settings(*vault, *session, services);
    save(settings, folder, "settings");
    FrmTool tools(*vault, *session, services, nullptr);
    save(tools, folder, "tools");
    // The user and about windows take the skin from the window they open over.
    main.show();
    // save() hid the main window, so it is shown again just before, to stand under the windows
    // that open over it.
    FrmUser password(*vault, *session, services, FrmUser::Mode::EditPassword, &main);
    save(password, folder, "password");
    FrmLoosenLock unlock(*vault, *session, services);
    save(unlock, folder, "unlock");
    FrmAbout about(&main);
    save(about, folder, "about");
    FrmGenerate generator(GeneratorOptions(), &main);
    save(generator, folder, "generator");
    CategoryStore categories = vault->categories(*session);
    // Of the three CSV rows, 哔哩哔哩 has the same name, username and password as a demonstration
    // record, and 微博 has an empty username, so the preview is built from rows that differ from
    // plain new ones.
    const exchange::ImportPlan plan = exchange::planImport(
        QStringLiteral("name,url,username,password,note\n"
                       "京东,https://www.jd.com/,zhangsan_jd,jd-pw,\n"
                       "哔哩哔哩,https://www.bilibili.com/,zhangsan_bili,s3cret!,\n"
                       "微博,https://weibo.com/,,wb-pw,\n")
            .toUtf8(),
        records, categories);
    FrmImport preview(plan, QStringLiteral("Chrome 密码.csv"), &main);
    save(preview, folder, "import");
    return 0;
}
