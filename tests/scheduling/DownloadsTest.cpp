// The downloads of recordings, record documents and member lists, and saving them, against the
// stand-in service over loopback (also as a host that streams without end).
#include "fixtures/StandInServiceTest.h"

#include "connection/HttpManager.h"
#include "foundation/AppPaths.h"
#include "scheduling/KVDownloadRecordManage.h"
#include "scheduling/RecordTexts.h"
#include "uikit/KVDataText.h"
#include "uikit/KVDownloadTexts.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <sys/stat.h>

using namespace std::chrono_literals;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList partialDownloads()
{
    return downloadsBeingWritten();
}

// What the caches folder holds besides the image cache.
QStringList cacheEntries()
{
    QStringList entries =
        QDir(AppPaths::cacheDir()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    entries.removeAll(QStringLiteral("images"));
    return entries;
}

class DownloadsTest : public StandInServiceTest {
protected:
    void SetUp() override
    {
        StandInServiceTest::SetUp();
        signInUser(kMyPhone, QStringLiteral("张三"));
        KVDownloadRecordManage::setDialogOpener([this](QFileDialog *dialog) {
            ++dialogs;
            proposed = dialog->selectedFiles().value(0).section(QLatin1Char('/'), -1);
            filters = dialog->nameFilters();
            title = dialog->windowTitle();
            folder = dialog->directory().absolutePath();
            if (!filter.isEmpty())
                dialog->selectNameFilter(filter);
            if (answer.isEmpty())
                dialog->reject();
            else
                Q_EMIT dialog->fileSelected(answer);
            dialog->close();
        });
    }
    void TearDown() override
    {
        KVDownloadRecordManage::setDialogOpener({});
        HttpManager::sharedManager()->setDownloadLimits({});
        StandInServiceTest::TearDown();
    }

    // Runs one download to its end: the dialog answered, the file written and the result toast shown.
    void finish()
    {
        ASSERT_TRUE(processEventsUntil([] { return VeskToast::currentLoadingToast() == nullptr; }));
        ASSERT_TRUE(settleRequests());
        ASSERT_TRUE(processEventsUntil([] { return KVDownloadRecordManage::savesInProgress() == 0; }));
        clock.clock.advance(200ms);
        ASSERT_TRUE(drainMainQueue());
    }

    // The replace question, answered as the user chooses.
    void answerReplace(bool replace)
    {
        ASSERT_TRUE(processEventsUntil([] { return visibleAlert(QStringLiteral("replaceFileAlert")) != nullptr; }));
        KVAlert *alert = visibleAlert(QStringLiteral("replaceFileAlert"));
        EXPECT_TRUE(KVDataText::markupHazards({alert}).isEmpty());
        replaceMessage = alert->message();
        QTest::mouseClick(replace ? alert->confirmButton() : alert->cancelButton(), Qt::LeftButton);
    }

    static mode_t modeOf(const QString &path)
    {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
    }

    QTemporaryDir target;
    QString answer;
    QString filter;
    int dialogs = 0;
    QString proposed;
    QStringList filters;
    QString title;
    QString folder;
    QString replaceMessage;
};

TEST_F(DownloadsTest, Recording_GoesWithoutTheServiceHeaders_IsSaved_WithTheUsersMode)
{
    service.route("GET", "/dvr/name/<n>", [](const DevRequest &req) {
        if (req.headers.contains("authorization"))
            return DevReply::raw("unexpected header", "text/plain", 400);
        DevReply r = DevReply::file("video", QString());
        r.headers = {{"Content-Disposition", "attachment; filename=\"../../x.mp4\""}};
        return r;
    });
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    ASSERT_TRUE(QDir().mkpath(downloads));
    const mode_t umaskBefore = ::umask(022);
    const QStringList cacheBefore = cacheEntries();
    answer = target.filePath(QStringLiteral("mine.mp4"));
    KVDownloadRecordManage::downloadRecordVideo(service.baseUrl().toString() + "/dvr/name/1", nullptr);
    EXPECT_EQ(VeskToast::textOf(VeskToast::currentLoadingToast()), RecordTexts::kDownloading);
    finish();
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(title, RecordTexts::kSaveToLocal);
    EXPECT_EQ(folder, QDir(downloads).absolutePath()); // not the process's working folder
    EXPECT_EQ(proposed, QStringLiteral("x.mp4"));      // never a path that climbs out of the caches
    EXPECT_EQ(filters, QStringList{QStringLiteral("mp4 (*.mp4)")});
    EXPECT_EQ(readAll(answer), QByteArray("video"));
    EXPECT_EQ(modeOf(answer), mode_t(0644)); // the user's file, not the cache's 0600
    EXPECT_EQ(cacheEntries(), cacheBefore);  // saved, it is not kept twice
    EXPECT_EQ(toastText(), RecordTexts::kSaved);
    ::umask(umaskBefore);
}

TEST_F(DownloadsTest, MemberList_IsASpreadsheet_SavedWithTheChosenTypeOnce_AndReplacingAsksFirst)
{
    DevRoom &room = service.state().addRoom(QStringLiteral("900000001"), kHostPhone, QStringLiteral("周会"));
    // A meeting the user took part in: only they get its lists and record.
    room.extra.insert(QStringLiteral("attendees"), QStringList{kMyPhone});
    DevMember host;
    host.userId = kHostPhone;
    host.userName = QStringLiteral("主持人");
    host.phoneNumber = kHostPhone;
    room.members.append(host);
    const mode_t umaskBefore = ::umask(022);

    // The chosen filter's type is added to a bare name.
    answer = target.filePath(QStringLiteral("members"));
    filter = QStringLiteral("xls (*.xls)");
    KVDownloadRecordManage::downloadMeetingMembersList(QStringLiteral("900000001"), nullptr);
    finish();
    EXPECT_EQ(proposed, QStringLiteral("会议成员-900000001.xlsx"));
    EXPECT_EQ(filters, (QStringList{QStringLiteral("xlsx (*.xlsx)"), QStringLiteral("xls (*.xls)")}));
    const QByteArray sheet = readAll(target.filePath(QStringLiteral("members.xls")));
    EXPECT_TRUE(sheet.startsWith("PK\x03\x04")) << sheet.left(40).toStdString();
    EXPECT_TRUE(sheet.contains("xl/worksheets/sheet1.xml"));
    EXPECT_TRUE(sheet.contains(QStringLiteral("主持人").toUtf8()));
    EXPECT_EQ(service.requestsFor(QStringLiteral("/qf/meeting/room/members/download"))
                  .value(0)
                  .headers.value("authorization"),
              QByteArray("token-") + kMyPhone.toUtf8());

    // A name that already ends in a type keeps it, once; an existing file is replaced only when
    // the user agrees; either way the download leaves the caches folder.
    const QStringList cacheBefore = cacheEntries();
    answer = target.filePath(QStringLiteral("members.xls"));
    filter = QStringLiteral("xlsx (*.xlsx)");
    KVDownloadRecordManage::downloadMeetingMembersList(QStringLiteral("900000001"), nullptr);
    answerReplace(false);
    finish();
    EXPECT_FALSE(QFile::exists(answer + QStringLiteral(".xlsx")));
    EXPECT_EQ(cacheEntries(), cacheBefore);
    {
        QFile old(answer);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    ASSERT_TRUE(QFile::setPermissions(answer, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    KVDownloadRecordManage::downloadMeetingMembersList(QStringLiteral("900000001"), nullptr);
    answerReplace(true);
    finish();
    EXPECT_TRUE(replaceMessage.contains(QStringLiteral("members.xls")));
    EXPECT_TRUE(readAll(answer).startsWith("PK\x03\x04"));
    EXPECT_EQ(modeOf(answer), mode_t(0644));
    EXPECT_EQ(cacheEntries(), cacheBefore);
    EXPECT_EQ(toastText(), RecordTexts::kSaved);
    ::umask(umaskBefore);

    answer = target.filePath(QStringLiteral("record")); // no extension: the allowed one is added
    filter.clear();
    KVDownloadRecordManage::downloadRoomDocumentFile(QStringLiteral("900000001"), nullptr);
    finish();
    EXPECT_EQ(proposed, QStringLiteral("会议记录-900000001.pdf"));
    EXPECT_EQ(filters, QStringList{QStringLiteral("pdf (*.pdf)")});
    EXPECT_TRUE(readAll(answer + QStringLiteral(".pdf")).startsWith("%PDF"));
    EXPECT_FALSE(
        service.requestsFor(QStringLiteral("/qf/subtitle/download")).value(0).headers.value("authorization").isEmpty());
}

// Two recordings the service names alike, both finished before the first save dialog is
// answered: each saved file holds its own recording; the caches folder keeps neither, nor one
// whose dialog was left with Escape.
TEST_F(DownloadsTest, TwoDownloadsOfOneName_EachSavesItsOwnBody_AndTheCacheKeepsNothing)
{
    service.route("GET", "/dvr/dup/<n>", [](const DevRequest &req) {
        return DevReply::file("recording " + req.arg(QStringLiteral("n")).toUtf8(), QStringLiteral("dup.mp4"));
    });
    service.delayNextReply(QStringLiteral("/dvr/dup/2"), 1000); // finishes second
    const QStringList cacheBefore = cacheEntries();
    QList<QPointer<QFileDialog>> held;
    KVDownloadRecordManage::setDialogOpener([&held](QFileDialog *dialog) { held << dialog; });
    const auto save = [&held](int i, const QString &path) {
        ASSERT_TRUE(processEventsUntil([&] { return held.size() > i; }));
        QFileDialog *dialog = held[i];
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->selectedFiles().value(0).section(QLatin1Char('/'), -1), QStringLiteral("dup.mp4"));
        if (path.isEmpty()) {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else {
            Q_EMIT dialog->fileSelected(path);
            dialog->close();
        }
    };
    const QString base = service.baseUrl().toString();
    KVDownloadRecordManage::downloadRecordVideo(base + "/dvr/dup/1", nullptr);
    KVDownloadRecordManage::downloadRecordVideo(base + "/dvr/dup/2", nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return held.size() == 1; }));
    clock.clock.advance(1000ms);
    ASSERT_TRUE(processEventsUntil([] { return KVDownloadRecordManage::runningDownloads() == 0; }));
    ASSERT_TRUE(drainMainQueue());
    ASSERT_EQ(held.size(), 1); // the second waits for the first's answer
    save(0, target.filePath(QStringLiteral("first.mp4")));
    save(1, target.filePath(QStringLiteral("second.mp4")));
    finish();
    EXPECT_EQ(readAll(target.filePath(QStringLiteral("first.mp4"))), QByteArray("recording 1"));
    EXPECT_EQ(readAll(target.filePath(QStringLiteral("second.mp4"))), QByteArray("recording 2"));
    EXPECT_EQ(cacheEntries(), cacheBefore);

    KVDownloadRecordManage::downloadRecordVideo(base + "/dvr/dup/3", nullptr);
    save(2, QString());
    finish();
    EXPECT_EQ(cacheEntries(), cacheBefore);
    EXPECT_EQ(QDir(target.path()).entryList(QDir::Files).size(), 2);
}

// A sign-out ends what its sign-in downloads and saves: the member list still on its way stops and
// leaves no partial file, the open dialog closes unanswered, the save still waiting never opens,
// their files go, and the next user who signs in meets none of it.
TEST_F(DownloadsTest, SigningOut_EndsTheSignInsDownloadsAndSaves_NothingReachesTheNextUser)
{
    DevRoom &room = service.state().addRoom(QStringLiteral("900000001"), kHostPhone, QStringLiteral("周会"));
    room.extra.insert(QStringLiteral("attendees"), QStringList{kMyPhone});
    service.route("GET", "/dvr/mine/<n>", [](const DevRequest &req) {
        return DevReply::file("recording " + req.arg(QStringLiteral("n")).toUtf8(), QStringLiteral("mine.mp4"));
    });
    service.delayNextReply(QStringLiteral("/qf/meeting/room/members/download"), 5000);
    const QStringList cacheBefore = cacheEntries();
    QList<QPointer<QFileDialog>> held;
    KVDownloadRecordManage::setDialogOpener([&held](QFileDialog *dialog) { held << dialog; });
    QWidget home;
    home.resize(800, 600);
    home.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&home));

    KVDownloadRecordManage::downloadRecordVideo(service.baseUrl().toString() + "/dvr/mine/1", &home);
    KVDownloadRecordManage::downloadRecordVideo(service.baseUrl().toString() + "/dvr/mine/2", &home);
    KVDownloadRecordManage::downloadMeetingMembersList(QStringLiteral("900000001"), &home);
    ASSERT_TRUE(processEventsUntil([&] {
        return KVDownloadRecordManage::runningDownloads() == 1 && held.size() == 1 &&
               KVDownloadRecordManage::savesInProgress() == 2 && !partialDownloads().isEmpty();
    }));

    VeskAppAgent::sharedInstance()->logout();
    EXPECT_EQ(KVDownloadRecordManage::runningDownloads(), 0);
    EXPECT_EQ(VeskToast::currentLoadingToast(), nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return held.first().isNull(); }));
    clock.clock.advance(5000ms); // the member list's answer, had it been waited for
    ASSERT_TRUE(settleRequests());
    ASSERT_TRUE(drainMainQueue());
    signInUser(QStringLiteral("13800000002"), QStringLiteral("李四"));
    clock.clock.advance(200ms);
    ASSERT_TRUE(drainMainQueue());
    EXPECT_EQ(held.size(), 1);
    EXPECT_EQ(KVDownloadRecordManage::savesInProgress(), 0);
    EXPECT_TRUE(partialDownloads().isEmpty());
    EXPECT_EQ(cacheEntries(), cacheBefore);
    EXPECT_FALSE(toastText().startsWith(QStringLiteral("下载失败")));
}

// A download the service refuses for the sign-in ends it as any other call does: the member
// list's 401 envelope, and a recording's HTTP 401.
TEST_F(DownloadsTest, ARefusedSignIn_OnADownload_EndsTheSignInAsOnAnyCall)
{
    int reports = 0;
    QObject observer;
    QObject::connect(VeskAppAgent::sharedInstance(), &VeskAppAgent::signInExpired, &observer, [&] { ++reports; });
    service.state().tokens.clear(); // the service forgot the sign-in
    KVDownloadRecordManage::downloadMeetingMembersList(QStringLiteral("900000001"), nullptr);
    finish();
    EXPECT_TRUE(toastText().startsWith(QStringLiteral("下载失败：401-"))) << toastText().toStdString();
    EXPECT_EQ(reports, 1);

    signInUser(QStringLiteral("13800000002"), QStringLiteral("李四"));
    service.route("GET", "/dvr/refused/<n>", [](const DevRequest &) { return DevReply::raw("", "text/plain", 401); });
    KVDownloadRecordManage::downloadRecordVideo(service.baseUrl().toString() + "/dvr/refused/1", nullptr);
    finish();
    EXPECT_EQ(toastText(), RecordTexts::kDownloadFailed.arg(401).arg(KVDownloadTexts::kServer));
    EXPECT_EQ(reports, 2);
    EXPECT_EQ(dialogs, 0);
}

TEST(DownloadSavePathTest, TheChosenTypeIsAddedOnlyWhereNoAllowedOneEndsTheName)
{
    const QStringList sheets{QStringLiteral("xlsx"), QStringLiteral("xls")};
    EXPECT_EQ(KVDownloadRecordManage::savePath("/d/a.xlsx", sheets, "xls"), "/d/a.xlsx");
    EXPECT_EQ(KVDownloadRecordManage::savePath("/d/a.XLS", sheets, "xlsx"), "/d/a.XLS");
    EXPECT_EQ(KVDownloadRecordManage::savePath("/d/a", sheets, "xls"), "/d/a.xls");
    EXPECT_EQ(KVDownloadRecordManage::savePath("/d/a", sheets, QString()), "/d/a.xlsx");
    EXPECT_EQ(KVDownloadRecordManage::savePath("/d/a.csv", sheets, "xlsx"), "/d/a.csv.xlsx");
    EXPECT_EQ(KVDownloadRecordManage::savePath("/d/a.", {"mp4"}), "/d/a.mp4");
}

TEST_F(DownloadsTest, Failures_ReadAsTheUsersLanguage_AndOpenNoDialog)
{
    service.route("GET", "/dvr/gone/<n>", [](const DevRequest &) { return DevReply::raw("", "text/plain", 404); });
    service.route("GET", "/dvr/envelope/<n>", [](const DevRequest &) {
        DevReply r = DevService::fail(500, QStringLiteral("文件已过期"));
        r.headers = {{"Content-Disposition", "attachment; filename=\"x.mp4\""}};
        return r;
    });
    service.route("GET", "/dvr/silent/<n>", [](const DevRequest &) { return DevService::ok(); });
    service.delayNextReply(QStringLiteral("/dvr/silent/1"), -1);
    answer = target.filePath(QStringLiteral("never.mp4"));
    KVDownloadRecordManage::downloadRecordVideo(service.baseUrl().toString() + "/dvr/gone/1", nullptr);
    finish();
    EXPECT_EQ(toastText(), RecordTexts::kDownloadFailed.arg(404).arg(KVDownloadTexts::kServer));
    KVDownloadRecordManage::downloadRecordVideo(service.baseUrl().toString() + "/dvr/envelope/1", nullptr);
    finish();
    EXPECT_EQ(toastText(), RecordTexts::kDownloadFailed.arg(500).arg(QStringLiteral("文件已过期")));
    EXPECT_FALSE(QFile::exists(AppPaths::cacheDir() + QStringLiteral("/x.mp4")));
    KVDownloadRecordManage::downloadRecordVideo(service.baseUrl().toString() + "/dvr/silent/1", nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return requestCount(QStringLiteral("/dvr/silent/1")) == 1; }));
    clock.clock.advance(16s);
    finish();
    EXPECT_EQ(toastText(), RecordTexts::kDownloadFailed.arg(0).arg(KVDownloadTexts::kTimedOut)); // not "timed out"
    // A nameless answer is no file either, and a signed-out download is refused by the service.
    VeskAppAgent::sharedInstance()->logout();
    KVDownloadRecordManage::downloadMeetingMembersList(QStringLiteral("900000001"), nullptr);
    finish();
    EXPECT_TRUE(toastText().startsWith(QStringLiteral("下载失败："))) << toastText().toStdString();
    EXPECT_EQ(dialogs, 0);
    EXPECT_FALSE(QFile::exists(answer));
    EXPECT_EQ(KVDownloadRecordManage::failureOf(QStringLiteral("/tmp/none/download"), {})->code, 0);
}

// A recording address of another scheme reads a local file: it is refused, nothing is copied.
TEST_F(DownloadsTest, ARecordingOnlyComesFromTheWeb_NeverFromALocalFile)
{
    QTemporaryDir home;
    const QString key = home.filePath(QStringLiteral("id_rsa"));
    {
        QFile f(key);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("-----BEGIN OPENSSH PRIVATE KEY-----");
    }
    answer = target.filePath(QStringLiteral("key.mp4"));
    KVDownloadRecordManage::downloadRecordVideo(QUrl::fromLocalFile(key).toString(), nullptr);
    finish();
    EXPECT_EQ(toastText(), RecordTexts::kDownloadFailed.arg(0).arg(KVDownloadTexts::kRefused));
    EXPECT_EQ(dialogs, 0);
    EXPECT_FALSE(QFile::exists(AppPaths::cacheDir() + QStringLiteral("/id_rsa")));
    EXPECT_FALSE(QFile::exists(answer));
}

// A host whose recording never ends: the download stops at its limit, or the user stops it from
// the toast (by pointer or by the accessibility action); the same recording asked for again while
// it downloads starts nothing new; no partial file stays.
TEST_F(DownloadsTest, AnEndlessRecording_StopsAtItsLimit_OrWhenTheUserCancelsIt)
{
    HttpManager::DownloadLimits limits;
    limits.maxBytes = 2 * 1024 * 1024;
    HttpManager::sharedManager()->setDownloadLimits(limits);
    service.route("GET", "/dvr/endless/<n>", [](const DevRequest &) { return DevReply::streamed("video/mp4", {}); });
    const QString url = service.baseUrl().toString() + "/dvr/endless/1.mp4";
    answer = target.filePath(QStringLiteral("endless.mp4"));
    KVDownloadRecordManage::downloadRecordVideo(url, nullptr);
    finish();
    EXPECT_EQ(toastText(), RecordTexts::kDownloadFailed.arg(0).arg(KVDownloadTexts::kTooLarge));
    EXPECT_TRUE(partialDownloads().isEmpty());
    VeskToast::dismissToast();

    QWidget window;
    window.resize(800, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    limits.maxBytes = 64LL * 1024 * 1024 * 1024;
    HttpManager::sharedManager()->setDownloadLimits(limits);
    const auto cancelWith = [&](const std::function<void(QAbstractButton *)> &press) {
        const int before = requestCount(QStringLiteral("/dvr/endless/1.mp4"));
        KVDownloadRecordManage::downloadRecordVideo(url, &window);
        ASSERT_TRUE(processEventsUntil([&] {
            return requestCount(QStringLiteral("/dvr/endless/1.mp4")) == before + 1 && !partialDownloads().isEmpty();
        }));
        KVDownloadRecordManage::downloadRecordVideo(url, &window); // in flight: nothing new
        ASSERT_TRUE(drainMainQueue());
        EXPECT_EQ(KVDownloadRecordManage::runningDownloads(), 1);
        QAbstractButton *cancel = VeskToast::loadingToastButton();
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->window(), &window);
        EXPECT_EQ(cancel->text(), RecordTexts::kCancel);
        EXPECT_TRUE(cancel->isVisible());
        press(cancel);
        ASSERT_TRUE(processEventsUntil([] { return VeskToast::currentLoadingToast() == nullptr; }));
        EXPECT_EQ(KVDownloadRecordManage::runningDownloads(), 0);
        ASSERT_TRUE(processEventsUntil([] { return partialDownloads().isEmpty(); }));
        ASSERT_TRUE(settleRequests());
        EXPECT_EQ(requestCount(QStringLiteral("/dvr/endless/1.mp4")), before + 1);
    };
    cancelWith([](QAbstractButton *cancel) { QTest::mouseClick(cancel, Qt::LeftButton); });
    cancelWith([](QAbstractButton *cancel) {
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(cancel);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->role(), QAccessible::Button);
        EXPECT_EQ(iface->text(QAccessible::Name), RecordTexts::kCancel);
        iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    });
    clock.clock.advance(200ms);
    ASSERT_TRUE(drainMainQueue());
    EXPECT_EQ(dialogs, 0);
    EXPECT_FALSE(toastText().startsWith(QStringLiteral("下载失败"))); // cancelling is no failure
    EXPECT_FALSE(QFile::exists(answer));
}

// Two downloads finishing together: their save dialogs come one after the other, each modal to
// its own window, in the download folder, with the focus in it; the proposed name is text, and
// the dialog's own questions show names as text.
TEST_F(DownloadsTest, TwoDownloadsFinishingTogether_ShowTheirDialogsOneAfterTheOther)
{
    KVDownloadRecordManage::setDialogOpener({}); // the real dialog, driven by keys
    const QString hostile = QStringLiteral("font><img src=zero>.mp4");
    service.route("GET", "/dvr/pair/<n>", [hostile](const DevRequest &req) {
        const QString name = req.arg(QStringLiteral("n")) == QLatin1String("1") ? hostile : QStringLiteral("two.mp4");
        return DevReply::file("video " + req.arg(QStringLiteral("n")).toUtf8(), name);
    });
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    ASSERT_TRUE(QDir().mkpath(downloads));
    {
        QFile mine(downloads + QLatin1Char('/') + hostile);
        ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
        mine.write("mine");
    }
    QWidget first;
    QWidget second;
    for (QWidget *w : {&first, &second}) {
        w->resize(700, 500);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    }
    KVDownloadRecordManage::downloadRecordVideo(service.baseUrl().toString() + "/dvr/pair/1", &first);
    KVDownloadRecordManage::downloadRecordVideo(service.baseUrl().toString() + "/dvr/pair/2", &second);
    ASSERT_TRUE(processEventsUntil([] { return KVDownloadRecordManage::runningDownloads() == 0; }));
    ASSERT_TRUE(drainMainQueue());

    const auto openDialogs = [] {
        QList<QFileDialog *> open;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *d = qobject_cast<QFileDialog *>(w); d && d->isVisible())
                open << d;
        }
        return open;
    };
    ASSERT_EQ(openDialogs().size(), 1);
    QFileDialog *dialog = openDialogs().first();
    EXPECT_EQ(dialog->parentWidget(), &first);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->directory().absolutePath(), QDir(downloads).absolutePath());
    QStringList buttons; // in the client's language, as its upload chooser
    for (const QPushButton *b : dialog->findChildren<QPushButton *>())
        buttons << b->text();
    EXPECT_TRUE(buttons.contains(QStringLiteral("保存")) && buttons.contains(QStringLiteral("取消")))
        << buttons.join(',').toStdString();
    EXPECT_EQ(dialog->findChild<QTreeView *>()->model()->headerData(0, Qt::Horizontal).toString(),
              QStringLiteral("名称"));
    ASSERT_TRUE(processEventsUntil([dialog] {
        QWidget *focus = QApplication::focusWidget();
        return focus && dialog->isAncestorOf(focus);
    }));
    auto *nameField = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(nameField, nullptr);
    EXPECT_EQ(nameField->text(), hostile);
    EXPECT_TRUE(KVDataText::markupHazards({dialog}).isEmpty());

    // The dialog's own question about a file of the folder (here, deleting it) shows its name as text.
    Qt::TextFormat questionFormat = Qt::RichText;
    QTimer::singleShot(0, [&questionFormat] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            questionFormat = box->textFormat();
            QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
        }
    });
    auto *list = dialog->findChild<QAbstractItemView *>(QStringLiteral("listView"));
    ASSERT_NE(list, nullptr);
    list->setFocus();
    ASSERT_TRUE(processEventsUntil([list] { return list->model()->rowCount(list->rootIndex()) == 1; }));
    const QModelIndex mine = list->model()->index(0, 0, list->rootIndex());
    ASSERT_EQ(mine.data().toString(), hostile);
    list->setCurrentIndex(mine);
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(questionFormat, Qt::PlainText);
    EXPECT_TRUE(QFile::exists(downloads + QLatin1Char('/') + hostile));

    // Saving over the file there asks first, naming it as text.
    nameField->setFocus();
    QTest::keyClick(nameField, Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return openDialogs().isEmpty(); }));
    answerReplace(false);
    EXPECT_TRUE(replaceMessage.contains(hostile));
    EXPECT_EQ(readAll(downloads + QLatin1Char('/') + hostile), QByteArray("mine"));

    // Then the second download's dialog, on its own window.
    ASSERT_TRUE(processEventsUntil([&] { return openDialogs().size() == 1; }));
    dialog = openDialogs().first();
    EXPECT_EQ(dialog->parentWidget(), &second);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    ASSERT_TRUE(processEventsUntil([dialog] {
        QWidget *focus = QApplication::focusWidget();
        return focus && dialog->isAncestorOf(focus);
    }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("two-copy"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    finish();
    EXPECT_EQ(readAll(downloads + QStringLiteral("/two-copy.mp4")), QByteArray("video 2"));
    EXPECT_TRUE(openDialogs().isEmpty());
}

} // namespace
