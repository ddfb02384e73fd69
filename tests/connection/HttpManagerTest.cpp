// The REST client against the stand-in service over loopback sockets.
#include "connection/HttpManager.h"
#include "connection/KVFileSnapshot.h"
#include "connection/KVFileUploadManager.h"
#include "connection/KVMResponse.h"
#include "connection/KVTls.h"
#include "devservice/DevService.h"
#include "devservice/DevServiceTestUtil.h"
#include "devservice/DevTlsCertificate.h"
#include "devservice/EndlessHost.h"
#include "foundation/AppPaths.h"
#include "foundation/JXExtension.h"
#include "foundation/KVClock.h"
#include "foundation/MainQueue.h"
#include "foundation/models/MeetingInfoModel.h"

#include <QDir>
#include <QFile>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

#include <cstdio>
#include <memory>

namespace {

class HttpManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.start());
        http.setBaseUrl(service.baseUrl());
        KVTls::setPlainHttpAllowed(true); // the stand-in speaks plain http, as in development
    }
    void TearDown() override { KVTls::setPlainHttpAllowed(false); }

    // Runs one GET and waits for its completion.
    KVMResponse get(const QString &path, QVariantMap query = {}, QVariantMap headers = {})
    {
        std::optional<KVMResponse> result;
        http.GET(&owner, path, query, headers, [&](const KVMResponse &r) { result = r; });
        EXPECT_TRUE(processEventsUntil([&] { return result.has_value(); }));
        return result.value_or(KVMResponse{});
    }

    DevService service;
    HttpManager http;
    QObject owner;
};

void expectLocalFailure(const KVMResponse &r, qint64 code)
{
    EXPECT_FALSE(r.successed);
    EXPECT_EQ(r.code, code);
    EXPECT_TRUE(r.message.isEmpty()) << r.message.toStdString();
}

TEST_F(HttpManagerTest, Envelope_SuccessFailureAndData)
{
    service.route("GET", "/qf/ok", [](const DevRequest &) {
        return DevService::ok(QJsonObject{{"roomId", "123456789"}, {"n", 3}});
    });
    service.route("GET", "/qf/no", [](const DevRequest &) { return DevService::fail(413, "请输入会议密码"); });
    service.route("GET", "/qf/strcode", [](const DevRequest &) {
        return DevReply::json({{"code", "0"}, {"message", 7}, {"data", QJsonArray{1, 2}}});
    });

    const KVMResponse ok = get("/qf/ok");
    EXPECT_TRUE(ok.successed);
    EXPECT_EQ(ok.code, 0);
    EXPECT_EQ(ok.message, "success");
    EXPECT_EQ(ok.dataMap().value("roomId").toString(), "123456789");
    EXPECT_EQ(ok.httpStatus, 200);
    EXPECT_FALSE(ok.rawResponse.isEmpty());

    const KVMResponse no = get("/qf/no");
    EXPECT_FALSE(no.successed);
    EXPECT_EQ(no.code, 413);
    EXPECT_EQ(no.message, "请输入会议密码");

    // A numeric string code counts; a message that is not text reads as empty.
    const KVMResponse str = get("/qf/strcode");
    EXPECT_TRUE(str.successed);
    EXPECT_TRUE(str.message.isEmpty());
    EXPECT_EQ(str.dataList().size(), 2);
}

TEST_F(HttpManagerTest, BadReplies_NeverSucceed_AndCarryNoMessage)
{
    service.route("GET", "/bad/http500", [](const DevRequest &) {
        DevReply r = DevService::ok();
        r.status = 500; // an envelope saying 0 under an error status is still a failure
        return r;
    });
    service.route("GET", "/bad/text",
                  [](const DevRequest &) { return DevReply::raw("<html>502</html>", "text/html"); });
    service.route("GET", "/bad/array", [](const DevRequest &) { return DevReply::raw("[0]", "application/json"); });
    service.route("GET", "/bad/nocode", [](const DevRequest &) {
        return DevReply::json({{"message", "服务异常"}, {"data", 1}});
    });
    service.route("GET", "/bad/fraction", [](const DevRequest &) { return DevReply::json({{"code", 0.5}}); });
    service.route("GET", "/bad/empty", [](const DevRequest &) { return DevReply::raw("", "application/json"); });
    service.route("GET", "/bad/dropped", [](const DevRequest &) { return DevService::ok(); });
    // The access manager retries a request whose connection dropped; drop every attempt.
    for (int i = 0; i < 3; ++i)
        service.dropNextReply("/bad/dropped");

    expectLocalFailure(get("/bad/http500"), KVMResponse::HttpStatusCode);
    expectLocalFailure(get("/bad/text"), KVMResponse::BadReplyCode);
    expectLocalFailure(get("/bad/array"), KVMResponse::BadReplyCode);
    expectLocalFailure(get("/bad/nocode"), KVMResponse::BadReplyCode);
    expectLocalFailure(get("/bad/fraction"), KVMResponse::BadReplyCode);
    expectLocalFailure(get("/bad/empty"), KVMResponse::BadReplyCode);
    expectLocalFailure(get("/no/such/route"), KVMResponse::HttpStatusCode);
    const KVMResponse dropped = get("/bad/dropped");
    EXPECT_FALSE(dropped.successed);
    EXPECT_TRUE(dropped.message.isEmpty());
}

TEST_F(HttpManagerTest, BadReplies_RefusedConnectionIsANetworkError)
{
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = probe.serverPort();
    probe.close();
    http.setBaseUrl(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closedPort)));
    expectLocalFailure(get("/qf/anything"), KVMResponse::NetworkErrorCode);
}

// A host streaming without end, or announcing more than any reply of the service's, is a bad
// reply, not a client out of memory.
TEST_F(HttpManagerTest, BadReplies_AnEndlessOrAnnouncedTooLargeBodyIsABadReply)
{
    VirtualClockScope time; // no timer ends anything here
    service.route("GET", "/bad/endless", [](const DevRequest &) { return DevReply::streamed("application/json", {}); });
    // A first piece, then nothing: only its length can end it.
    service.route("GET", "/bad/huge", [](const DevRequest &) {
        return DevReply::streamed("application/json", {"{", 0, 1, HttpManager::MaxReplyBytes + 1});
    });
    expectLocalFailure(get("/bad/endless"), KVMResponse::BadReplyCode);
    expectLocalFailure(get("/bad/huge"), KVMResponse::BadReplyCode);
}

TEST_F(HttpManagerTest, Timeout_AReplyTricklingInIsGivenUpAfterAMinute)
{
    VirtualClockScope time;
    service.route("GET", "/slow/trickle", [](const DevRequest &) {
        return DevReply::streamed("application/json", {"{", 5000, -1, -1});
    });
    std::optional<KVMResponse> result;
    http.GET(&owner, "/slow/trickle", {}, {}, [&](const KVMResponse &r) { result = r; });
    ASSERT_TRUE(processEventsUntil([&] { return service.requestsFor("/slow/trickle").size() == 1; }));
    // Each piece re-arms the 15 s timeout; it is given the time to arrive.
    for (int second = 5; second < 60; second += 5) {
        time.clock.advance(std::chrono::seconds(5));
        processEventsUntil([] { return false; }, 300);
    }
    ASSERT_TRUE(drainMainQueue());
    EXPECT_FALSE(result.has_value());
    time.clock.advance(std::chrono::seconds(5));
    ASSERT_TRUE(processEventsUntil([&] { return result.has_value(); }));
    expectLocalFailure(*result, KVMResponse::TimeoutCode);
}

TEST_F(HttpManagerTest, Timeout_FailsAfterFifteenSecondsOfProjectTime)
{
    VirtualClockScope time;
    service.route("GET", "/slow", [](const DevRequest &) { return DevService::ok(); });
    service.delayNextReply("/slow", -1); // never answers
    std::optional<KVMResponse> result;
    int calls = 0;
    http.GET(&owner, "/slow", {}, {}, [&](const KVMResponse &r) {
        result = r;
        ++calls;
    });
    ASSERT_TRUE(processEventsUntil([&] { return service.requestsFor("/slow").size() == 1; }));
    time.clock.advance(std::chrono::milliseconds(14900));
    ASSERT_TRUE(drainMainQueue());
    EXPECT_FALSE(result.has_value());
    time.clock.advance(std::chrono::milliseconds(200));
    ASSERT_TRUE(processEventsUntil([&] { return result.has_value(); }));
    expectLocalFailure(*result, KVMResponse::TimeoutCode);
    ASSERT_TRUE(settleRequests(http));
    EXPECT_EQ(calls, 1);
}

TEST_F(HttpManagerTest, Headers_DefaultsPerCallOverridesQueryAndBodies)
{
    service.route("GET", "/qf/echo", [](const DevRequest &) { return DevService::ok(); });
    service.route("POST", "/qf/echo", [](const DevRequest &) { return DevService::ok(); });
    http.setDefaultHeader("Authorization", "token-1");

    get("/qf/echo", {{"roomId", "12 34&x=1"}, {"querStr", "会议 C++ %41"}}, {{"sequenceId", "77"}});
    std::optional<KVMResponse> posted;
    http.POST(&owner, "/qf/echo", QVariantMap{{"roomId", "r1"}, {"n", 2}}, {{"Authorization", "token-2"}},
              [&](const KVMResponse &r) { posted = r; });
    ASSERT_TRUE(processEventsUntil([&] { return posted.has_value(); }));
    std::optional<KVMResponse> form;
    http.POSTForm(&owner, "/qf/echo", {{"a", "x y+z&"}}, {}, [&](const KVMResponse &r) { form = r; });
    ASSERT_TRUE(processEventsUntil([&] { return form.has_value(); }));

    const auto requests = service.requestsFor("/qf/echo");
    ASSERT_EQ(requests.size(), 3);
    const DevRequest &g = requests[0];
    EXPECT_EQ(g.method, "GET");
    EXPECT_EQ(g.header("Authorization"), "token-1");
    EXPECT_EQ(g.header("clientVersion"), QStringLiteral(KORVI_VERSION));
    EXPECT_EQ(g.header("isEncry"), "1");
    EXPECT_EQ(g.header("sequenceId"), "77");
    EXPECT_EQ(g.query.value("roomId").toString(), "12 34&x=1");
    // Sent exactly as given: "+" is no space, "%41" no "A", to a form decoder.
    EXPECT_EQ(g.query.value("querStr").toString(), "会议 C++ %41");
    const DevRequest &p = requests[1];
    EXPECT_EQ(p.header("Authorization"), "token-2");
    EXPECT_EQ(p.json.value("roomId").toString(), "r1");
    EXPECT_EQ(p.json.value("n").toInt(), 2);
    EXPECT_EQ(requests[2].form.value("a").toString(), "x y+z&");

    // Removing a default stops sending it.
    http.setDefaultHeader("Authorization", QString());
    get("/qf/echo");
    EXPECT_TRUE(service.requestsFor("/qf/echo").last().header("Authorization").isEmpty());
}

// A redirect to another origin must not carry the token there: the request with "Authorization"
// fails instead, one without follows, and one within the origin keeps its token.
TEST_F(HttpManagerTest, Redirects_ATokenNeverLeavesItsOrigin)
{
    DevService other;
    ASSERT_TRUE(other.start());
    other.route("GET", "/qf/echo", [](const DevRequest &) { return DevService::ok(); });
    service.route("GET", "/qf/echo", [](const DevRequest &) { return DevService::ok(); });
    const auto redirectTo = [](const QString &target) {
        return [target](const DevRequest &) {
            DevReply r = DevReply::raw({}, "text/plain", 302);
            r.headers.append({QByteArray("Location"), target.toUtf8()});
            return r;
        };
    };
    service.route("GET", "/qf/away", redirectTo(other.baseUrl().toString() + "/qf/echo"));
    service.route("GET", "/qf/home", redirectTo(service.baseUrl().toString() + "/qf/echo"));

    const KVMResponse away = get("/qf/away", {}, {{"Authorization", "secret-token"}});
    EXPECT_FALSE(away.successed);
    EXPECT_TRUE(other.requestsFor("/qf/echo").isEmpty());

    http.setDefaultHeader("Authorization", "default-token");
    EXPECT_FALSE(get("/qf/away").successed);
    EXPECT_TRUE(other.requestsFor("/qf/echo").isEmpty());
    http.setDefaultHeader("Authorization", QString());

    EXPECT_TRUE(get("/qf/away").successed);
    ASSERT_EQ(other.requestsFor("/qf/echo").size(), 1);
    EXPECT_TRUE(other.requestsFor("/qf/echo")[0].header("Authorization").isEmpty());

    EXPECT_TRUE(get("/qf/home", {}, {{"Authorization", "secret-token"}}).successed);
    ASSERT_EQ(service.requestsFor("/qf/echo").size(), 1);
    EXPECT_EQ(service.requestsFor("/qf/echo")[0].header("Authorization"), "secret-token");

    // Never down to plain http, never to a scheme that is not the web.
    EXPECT_FALSE(HttpManager::mayFollowRedirect(QUrl("https://a.example/x"), QUrl("http://a.example/y"), false));
    EXPECT_FALSE(HttpManager::mayFollowRedirect(QUrl("http://a.example/x"), QUrl("file:///etc/passwd"), false));
    EXPECT_FALSE(HttpManager::mayFollowRedirect(QUrl("https://a.example/x"), QUrl("https://a.example:8443/"), true));
    EXPECT_TRUE(HttpManager::mayFollowRedirect(QUrl("https://a.example/x"), QUrl("https://A.example:443/y"), true));
}

TEST_F(HttpManagerTest, Completion_RunsOnceOnTheMainThread_AndNeverAfterItsOwnerDied)
{
    VirtualClockScope time;
    service.route("GET", "/qf/late", [](const DevRequest &) { return DevService::ok(); });
    service.delayNextReply("/qf/late", 1000);
    service.delayNextReply("/qf/late", 1000);

    auto doomed = std::make_unique<QObject>();
    int doomedCalls = 0;
    int livingCalls = 0;
    bool onMain = false;
    http.GET(doomed.get(), "/qf/late", {}, {}, [&](const KVMResponse &) { ++doomedCalls; });
    http.GET(&owner, "/qf/late", {}, {}, [&](const KVMResponse &) {
        ++livingCalls;
        onMain = MainQueue::isMainThread();
    });
    ASSERT_TRUE(processEventsUntil([&] { return service.requestsFor("/qf/late").size() == 2; }));
    doomed.reset();
    EXPECT_EQ(http.pendingRequestCount(), 1);
    time.clock.advance(std::chrono::milliseconds(1000));
    ASSERT_TRUE(processEventsUntil([&] { return livingCalls == 1; }));
    time.clock.advance(std::chrono::milliseconds(20000)); // past any timeout
    ASSERT_TRUE(settleRequests(http));
    EXPECT_EQ(doomedCalls, 0);
    EXPECT_EQ(livingCalls, 1);
    EXPECT_TRUE(onMain);
    EXPECT_EQ(http.pendingRequestCount(), 0);
}

TEST(KVMResponseTest, FromReply_HandlesEveryShape)
{
    EXPECT_TRUE(KVMResponse::fromReply(200, R"({"code":0,"data":null})").successed);
    EXPECT_EQ(KVMResponse::fromReply(200, R"({"code":"454","message":"等待"})").code, 454);
    EXPECT_EQ(KVMResponse::fromReply(200, R"({"code":"0x1"})").code, KVMResponse::BadReplyCode);
    EXPECT_EQ(KVMResponse::fromReply(200, R"({"code":true})").code, KVMResponse::BadReplyCode);
    EXPECT_EQ(KVMResponse::fromReply(200, R"({"code":1e300})").code, KVMResponse::BadReplyCode);
    EXPECT_EQ(KVMResponse::fromReply(200, "\xff\xfe").code, KVMResponse::BadReplyCode);
    EXPECT_EQ(KVMResponse::fromReply(404, R"({"code":0})").code, KVMResponse::HttpStatusCode);
    EXPECT_TRUE(KVMResponse::fromReply(404, R"({"code":0})").message.isEmpty());
}

TEST(KVMResponseTest, FromReply_KeepsEveryDigitOfUnsigned64BitIds)
{
    // Ids above the signed 64-bit range must not pass through a double on their way to a model.
    const KVMResponse r = KVMResponse::fromReply(
        200, R"({"code":0,"data":{"roomId":"1","sequenceId":18446744073709551615,"list":[10000000000000000001]}})");
    ASSERT_TRUE(r.successed);
    EXPECT_EQ(jx_objectWithKeyValues<MeetingInfoModel>(r.data).sequenceId, std::numeric_limits<quint64>::max());
    EXPECT_EQ(r.dataMap().value("list").toList().value(0).toString(), "10000000000000000001");
    EXPECT_EQ(jx_objectWithKeyValues<MeetingInfoModel>(r.json.value("data").toVariant()).sequenceId,
              std::numeric_limits<quint64>::max());
}

// ---- downloads

using DownloadError = HttpManager::DownloadError;

class DownloadTest : public HttpManagerTest {
protected:
    void TearDown() override
    {
        http.setDownloadLimits({});
        HttpManagerTest::TearDown();
    }

    // Starts a download of the address; the result lands in `result`.
    void start(const QString &url, QVariantMap headers = {{"Authorization", "t"}})
    {
        result.reset();
        calls = 0;
        http.downloadFileWithUrl(&owner, url, headers, [this](const QString &file, const DownloadError &error) {
            result = {file, error};
            ++calls;
        });
    }
    std::pair<QString, DownloadError> download(const QString &path)
    {
        start(service.baseUrl().toString() + path);
        EXPECT_TRUE(processEventsUntil([&] { return result.has_value(); }));
        EXPECT_TRUE(drainMainQueue());
        EXPECT_EQ(calls, 1);
        return result.value_or(std::pair<QString, DownloadError>{});
    }

    static QStringList leftovers() { return downloadsBeingWritten(); }

    std::optional<std::pair<QString, DownloadError>> result;
    int calls = 0;
};

TEST_F(DownloadTest, SuggestedNameWithPathParts_LandsInsideTheCachesFolder)
{
    const QByteArray content = "transcript\n";
    const QList<std::pair<QString, QString>> cases = {
        {"../../x", "x"},
        {"..\\..\\evil.txt", "evil.txt"},
        {"%2e%2e%2fy.pdf", "y.pdf"},
        {"/etc/passwd", "passwd"},
        {"..", "download"},
        {"a%01b%0A%7F.txt", "ab.txt"},
        {"", "download"},
        {" ", "download"},
    };
    int i = 0;
    for (const auto &[suggested, expected] : cases) {
        const QString path = QStringLiteral("/qf/subtitle/download/%1").arg(i++);
        service.route("GET", path, [content, suggested](const DevRequest &) {
            DevReply r = DevReply::file(content, QString());
            r.headers = {{"Content-Disposition", "attachment; filename=\"" + suggested.toUtf8() + "\""}};
            return r;
        });
        const auto [file, error] = download(path);
        ASSERT_FALSE(error.failed()) << suggested.toStdString() << ": " << error.detail.toStdString();
        // In a folder of the download's own, inside the caches folder.
        EXPECT_EQ(QFileInfo(QFileInfo(file).absolutePath()).absolutePath(),
                  QFileInfo(AppPaths::cacheDir()).absoluteFilePath())
            << suggested.toStdString();
        EXPECT_EQ(QFileInfo(file).fileName(), expected) << suggested.toStdString();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), content);
    }
    // Nothing was written next to the caches folder.
    EXPECT_FALSE(QFileInfo::exists(AppPaths::cacheDir() + "/../../x"));
    EXPECT_FALSE(QFileInfo::exists(AppPaths::cacheDir() + "/../x"));
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(DownloadTest, KeepsAnEarlierFileOfTheSameName_AndAFailedDownloadLeavesNoPartialFile)
{
    const QString target = AppPaths::cacheDir() + "/report.pdf";
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    service.route("GET", "/dl/fail", [](const DevRequest &) {
        DevReply r = DevReply::file(QByteArray(4096, 'p'), "report.pdf");
        r.status = 500;
        return r;
    });
    service.route("GET", "/dl/ok", [](const DevRequest &) { return DevReply::file("new", "report.pdf"); });
    service.route("GET", "/dl/drop", [](const DevRequest &) { return DevReply::file("x", "report.pdf"); });
    for (int i = 0; i < 3; ++i)
        service.dropNextReply("/dl/drop");

    auto [file, error] = download("/dl/fail");
    EXPECT_TRUE(file.isEmpty());
    EXPECT_EQ(error.kind, DownloadError::HttpStatus);
    EXPECT_EQ(error.status, 500);
    std::tie(file, error) = download("/dl/drop");
    EXPECT_TRUE(file.isEmpty());
    EXPECT_EQ(error.kind, DownloadError::Network);
    QFile kept(target);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "old");
    kept.close();
    EXPECT_TRUE(leftovers().isEmpty());

    // The earlier file may be a finished download still waiting for its save: it stays as it is.
    std::tie(file, error) = download("/dl/ok");
    EXPECT_NE(file, target);
    EXPECT_EQ(QFileInfo(file).fileName(), QStringLiteral("report.pdf"));
    QFile mine(file);
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
    EXPECT_EQ(mine.readAll(), "new");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "old");
    EXPECT_EQ(service.requestsFor("/dl/ok").first().header("Authorization"), "t");
    // Dropped, it takes its folder with it.
    HttpManager::removeDownload(file);
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(file).absolutePath()));
}

// Hosts that stream without end, misstate their length or trickle: the download stops, says why,
// and leaves nothing in the caches folder.
TEST_F(DownloadTest, Bodies_StopAtTheAnnouncedLength_ElseAtTheLimit_AndOneAnnouncedTooLargeIsNotRead)
{
    VirtualClockScope time; // no timer ends anything here
    HttpManager::DownloadLimits limits;
    limits.maxBytes = 1024 * 1024;
    http.setDownloadLimits(limits);
    service.route("GET", "/dl/endless", [](const DevRequest &) { return DevReply::streamed("video/mp4", {}); });
    // Announces more than any real file, sends a first piece and then nothing: only its length
    // can end it.
    service.route("GET", "/dl/huge", [](const DevRequest &) {
        return DevReply::streamed("video/mp4", {QByteArray(1024, 'h'), 0, 1024, 64LL * 1024 * 1024 * 1024});
    });
    // Says less than it sends: the file holds what it said.
    service.route("GET", "/dl/short", [](const DevRequest &) {
        DevReply r = DevReply::streamed("video/mp4", {QByteArray(1000, 's'), 0, -1, 1500});
        r.headers = {{"Content-Disposition", "attachment; filename=\"short.mp4\""}};
        return r;
    });

    auto [file, error] = download("/dl/endless");
    EXPECT_TRUE(file.isEmpty());
    EXPECT_EQ(error.kind, DownloadError::TooLarge);
    std::tie(file, error) = download("/dl/huge");
    EXPECT_TRUE(file.isEmpty());
    EXPECT_EQ(error.kind, DownloadError::TooLarge);
    std::tie(file, error) = download("/dl/short");
    ASSERT_FALSE(error.failed()) << error.kind;
    EXPECT_EQ(QFileInfo(file).size(), 1500);
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(DownloadTest, FreeSpace_IsCheckedBeforeAndWhileWriting)
{
    VirtualClockScope time;
    constexpr qint64 keep = 1024 * 1024;
    int checks = 0;
    qint64 freeAfterFirstChecks = keep * 4;
    HttpManager::DownloadLimits limits;
    limits.keepFreeBytes = keep;
    limits.freeSpaceCheckBytes = 64 * 1024;
    limits.freeBytes = [&](const QString &folder) {
        EXPECT_EQ(folder, AppPaths::cacheDir());
        return ++checks <= 2 ? keep * 4 : freeAfterFirstChecks;
    };
    http.setDownloadLimits(limits);
    service.route("GET", "/dl/endless", [](const DevRequest &) { return DevReply::streamed("video/mp4", {}); });
    service.route("GET", "/dl/big", [](const DevRequest &) {
        return DevReply::streamed("video/mp4", {QByteArray(1024, 'b'), 0, 1024, 8 * keep});
    });

    // The disk fills while it is written (the first checks, before and at the first piece, found room).
    freeAfterFirstChecks = keep - 1;
    auto [file, error] = download("/dl/endless");
    EXPECT_EQ(error.kind, DownloadError::NoSpace);
    EXPECT_GE(checks, 3);
    // Less room than the announced length: refused before its body is written.
    checks = 0;
    freeAfterFirstChecks = keep * 4;
    std::tie(file, error) = download("/dl/big");
    EXPECT_EQ(error.kind, DownloadError::NoSpace);
    // A disk already full: nothing is asked.
    checks = 2;
    freeAfterFirstChecks = keep / 2;
    std::tie(file, error) = download("/dl/endless");
    EXPECT_EQ(error.kind, DownloadError::NoSpace);
    ASSERT_TRUE(settleRequests(http));
    EXPECT_EQ(service.requestsFor("/dl/endless").size(), 1);
    EXPECT_TRUE(file.isEmpty());
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(DownloadTest, ATrickleEndsAtTheDeadline_AndSilenceAtTheIdleTimeout)
{
    VirtualClockScope time;
    HttpManager::DownloadLimits limits;
    limits.idle = std::chrono::hours(1); // only the deadline can end the trickle
    limits.overall = std::chrono::minutes(1);
    http.setDownloadLimits(limits);
    service.route("GET", "/dl/trickle", [](const DevRequest &) {
        return DevReply::streamed("video/mp4", {"x", 5000, -1, -1});
    });
    start(service.baseUrl().toString() + "/dl/trickle");
    ASSERT_TRUE(processEventsUntil([&] { return service.requestsFor("/dl/trickle").size() == 1; }));
    for (int second = 5; second < 60; second += 5) {
        time.clock.advance(std::chrono::seconds(5));
        processEventsFor(5);
    }
    ASSERT_TRUE(drainMainQueue());
    EXPECT_FALSE(result.has_value());
    time.clock.advance(std::chrono::seconds(5));
    ASSERT_TRUE(processEventsUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result->second.kind, DownloadError::TimedOut);

    // Silence after a first piece ends it after the idle time.
    limits.idle = std::chrono::seconds(15);
    http.setDownloadLimits(limits);
    service.route("GET", "/dl/stalled", [](const DevRequest &) {
        return DevReply::streamed("video/mp4", {"x", 0, 1, 1000});
    });
    start(service.baseUrl().toString() + "/dl/stalled");
    ASSERT_TRUE(processEventsUntil([&] { return service.requestsFor("/dl/stalled").size() == 1; }));
    processEventsFor(20);
    time.clock.advance(std::chrono::seconds(16));
    ASSERT_TRUE(processEventsUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result->second.kind, DownloadError::TimedOut);
    EXPECT_TRUE(leftovers().isEmpty());
}

// The network thread reads no further ahead of the file than the read buffer: while the main
// thread is busy, a host streaming without end gets no further than the loopback's buffers
// (32 MiB at most here). Giving the download up leaves no file.
TEST_F(DownloadTest, AnEndlessBody_IsNotReadAheadIntoMemoryWhileTheMainThreadIsBusy)
{
    EndlessHost host("video/mp4");
    ASSERT_TRUE(host.start());
    auto giver = std::make_unique<QObject>();
    bool finished = false;
    http.downloadFileWithUrl(giver.get(), host.url("/endless.mp4"), {},
                             [&](const QString &, const DownloadError &) { finished = true; });
    ASSERT_TRUE(processEventsUntil([&] { return host.sent() > 4 * 1024 * 1024; }));
    constexpr qint64 farAhead = 128LL * 1024 * 1024;
    for (int busy = 0; busy < 3; ++busy) {
        EXPECT_LE(host.sentWhileBlocking(farAhead, 1000), farAhead);
        processEventsFor(5);
    }
    EXPECT_FALSE(leftovers().isEmpty());
    giver.reset();
    ASSERT_TRUE(processEventsUntil([] { return leftovers().isEmpty(); }));
    ASSERT_TRUE(settleRequests(http));
    EXPECT_FALSE(finished);
}

// "GET of the given address": a local file is never copied into the caches folder, and plain
// http is for the development stand-in only.
TEST_F(DownloadTest, OnlyHttpsAddresses_AndHttpOnlyInDevelopment)
{
    QTemporaryDir home;
    const QString key = home.filePath("id_rsa");
    {
        QFile f(key);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("-----BEGIN OPENSSH PRIVATE KEY-----");
    }
    service.route("GET", "/dl/ok", [](const DevRequest &) { return DevReply::file("ok", "ok.pdf"); });
    for (const QString &address : {QUrl::fromLocalFile(key).toString(), QStringLiteral("ftp://127.0.0.1/x.mp4"),
                                   QStringLiteral("data:video/mp4;base64,AAAA"), QStringLiteral("https:///x.mp4")}) {
        for (const auto which : {HttpManager::Headers::WithDefaults, HttpManager::Headers::OnlyGiven}) {
            std::optional<DownloadError> error;
            http.downloadFileWithUrl(
                &owner, address, {}, [&](const QString &, const DownloadError &e) { error = e; }, which);
            ASSERT_TRUE(processEventsUntil([&] { return error.has_value(); })) << address.toStdString();
            EXPECT_EQ(error->kind, DownloadError::Refused) << address.toStdString();
        }
    }
    EXPECT_FALSE(QFile::exists(AppPaths::cacheDir() + "/id_rsa"));

    KVTls::setPlainHttpAllowed(false); // production
    auto [file, error] = download("/dl/ok");
    EXPECT_EQ(error.kind, DownloadError::Refused);
    ASSERT_TRUE(settleRequests(http));
    EXPECT_TRUE(service.requestsFor("/dl/ok").isEmpty());

    if (!QSslSocket::supportsSsl())
        return;
    const DevTlsCertificate cert = DevTlsCertificate::generate();
    DevService tls;
    ASSERT_TRUE(tls.useTls(cert.certificatePem, cert.privateKeyPem));
    ASSERT_TRUE(tls.start());
    tls.route("GET", "/dl/ok", [](const DevRequest &) { return DevReply::file("over tls", "tls.pdf"); });
    QTemporaryDir dir;
    ASSERT_TRUE(cert.writeCertificate(dir.path() + "/ca.pem"));
    ASSERT_TRUE(http.setExtraTrustedCaFile(dir.path() + "/ca.pem"));
    start(tls.baseUrl().toString() + "/dl/ok");
    ASSERT_TRUE(processEventsUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(result->second.failed()) << result->second.kind;
    EXPECT_EQ(QFileInfo(result->first).fileName(), "tls.pdf");
    ASSERT_TRUE(http.setExtraTrustedCaFile(QString()));
}

TEST(FileNameTest, SanitizedFileName_KeepsOnlyAPlainName)
{
    EXPECT_EQ(HttpManager::sanitizedFileName("会议记录.pdf"), "会议记录.pdf");
    EXPECT_EQ(HttpManager::sanitizedFileName("dir/sub/name.txt"), "name.txt");
    EXPECT_EQ(HttpManager::sanitizedFileName("name/"), "download");
    EXPECT_EQ(HttpManager::sanitizedFileName("."), "download");
    EXPECT_EQ(HttpManager::sanitizedFileName(""), "download");
    EXPECT_EQ(HttpManager::sanitizedFileName(" .bashrc"), "bashrc");
    EXPECT_EQ(HttpManager::sanitizedFileName(QString("a") + QChar(0x202E) + "gpj.exe"), "agpj.exe");
    EXPECT_LE(HttpManager::sanitizedFileName(QString(400, 'n')).toUtf8().size(), 200);
}

// ---- uploads

class UploadTest : public HttpManagerTest {
protected:
    void SetUp() override
    {
        HttpManagerTest::SetUp();
        service.route("POST", "/fms/upload", [](const DevRequest &req) {
            return DevService::ok(QJsonObject{{"count", int(req.files.size())}});
        });
    }

    QString makeFile(const QString &name, int size)
    {
        std::mt19937 rng(size);
        QByteArray bytes(size, Qt::Uninitialized);
        for (char &c : bytes)
            c = char(rng());
        const QString path = dir.path() + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        contents[name] = bytes;
        return path;
    }

    QTemporaryDir dir;
    QMap<QString, QByteArray> contents;
};

TEST_F(UploadTest, ProgressReachesOne_FinishOnce_AndTheServiceGetsTheFileIntact)
{
    const QString path = makeFile("slides.pdf", 3 * 1024 * 1024 + 17);
    QList<double> progress;
    int finishCalls = 0;
    bool ok = false;
    QVariantMap reply;
    http.uploadFileWithUrl(
        &owner, "/fms/upload", path, {{"Authorization", "tok"}}, {{"roomId", "123456789"}},
        [&](double f) { progress.append(f); },
        [&](bool o, const QVariantMap &r, const QString &) {
            ok = o;
            reply = r;
            ++finishCalls;
        });
    ASSERT_TRUE(processEventsUntil([&] { return finishCalls > 0; }, 30000));
    ASSERT_TRUE(drainMainQueue());
    EXPECT_EQ(finishCalls, 1);
    EXPECT_TRUE(ok);
    EXPECT_EQ(reply.value("data").toMap().value("count").toInt(), 1);
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_DOUBLE_EQ(progress.last(), 1.0);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));

    const DevRequest req = service.requestsFor("/fms/upload").value(0);
    ASSERT_EQ(req.files.size(), 1);
    EXPECT_EQ(req.files[0].fieldName, "files");
    EXPECT_EQ(req.files[0].fileName, "slides.pdf");
    EXPECT_TRUE(req.files[0].content == contents["slides.pdf"]);
    EXPECT_EQ(req.form.value("roomId").toString(), "123456789");
    EXPECT_EQ(req.header("Authorization"), "tok");
}

// A reply that trickles in after the body was sent ends at a download's deadline.
TEST_F(UploadTest, AReplyTricklingIn_EndsAtTheDeadline)
{
    VirtualClockScope time;
    HttpManager::DownloadLimits limits;
    limits.idle = std::chrono::hours(1); // only the deadline can end the trickle
    limits.overall = std::chrono::minutes(1);
    http.setDownloadLimits(limits);
    service.route("POST", "/fms/trickle", [](const DevRequest &) {
        return DevReply::streamed("application/json", {"{", 5000, -1, -1});
    });
    std::optional<std::pair<bool, QString>> result;
    http.uploadFileWithUrl(&owner, "/fms/trickle", makeFile("notes.pdf", 1600), {}, {}, {},
                           [&](bool ok, const QVariantMap &, const QString &e) {
                               result = {ok, e};
                           });
    ASSERT_TRUE(processEventsUntil([&] { return service.requestsFor("/fms/trickle").size() == 1; }));
    for (int second = 5; second < 60; second += 5) {
        time.clock.advance(std::chrono::seconds(5));
        processEventsFor(5);
    }
    ASSERT_TRUE(drainMainQueue());
    EXPECT_FALSE(result.has_value());
    time.clock.advance(std::chrono::seconds(5));
    ASSERT_TRUE(processEventsUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(result->first);
    EXPECT_FALSE(result->second.isEmpty());
}

TEST_F(UploadTest, SeveralFiles_EachAsFiles_AndAMissingFileFailsWithoutARequest)
{
    const QStringList paths{makeFile("a.png", 1000), makeFile("b.png", 2000)};
    std::optional<bool> ok;
    KVFileUploadManager::uploadFilesWithURL(&owner, service.baseUrl().toString() + "/fms/upload", paths, {}, {}, {},
                                            [&](bool o, const QVariantMap &, const QString &) { ok = o; });
    ASSERT_TRUE(processEventsUntil([&] { return ok.has_value(); }));
    EXPECT_TRUE(*ok);
    const DevRequest req = service.requestsFor("/fms/upload").value(0);
    ASSERT_EQ(req.files.size(), 2);
    EXPECT_EQ(req.files[1].fieldName, "files");
    EXPECT_TRUE(req.files[1].content == contents["b.png"]);

    std::optional<QString> error;
    int calls = 0;
    http.uploadFileWithUrl(&owner, "/fms/upload", dir.path() + "/missing.bin", {}, {}, {},
                           [&](bool o, const QVariantMap &, const QString &e) {
                               EXPECT_FALSE(o);
                               error = e;
                               ++calls;
                           });
    ASSERT_TRUE(processEventsUntil([&] { return error.has_value(); }));
    ASSERT_TRUE(drainMainQueue());
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(error->isEmpty());
    EXPECT_EQ(service.requestsFor("/fms/upload").size(), 1);
}

// The body is a copy taken at the call: whatever happens to the file while the request is under
// way, the service gets the bytes (and the length) the call saw.
TEST_F(UploadTest, FileChangedAfterTheCall_TheServiceGetsTheBytesOfTheCall)
{
    const QList<std::pair<QString, std::function<void(const QString &)>>> changes{
        {"shrink", [](const QString &p) { QFile::resize(p, 100 * 1024); }},
        {"truncate", [](const QString &p) { QFile::resize(p, 0); }},
        {"grow",
         [](const QString &p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::Append));
             f.write(QByteArray(300 * 1024, 'g'));
         }},
        {"rewrite",
         [](const QString &p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.write(QByteArray(600 * 1024, 'r'));
         }},
    };
    for (const auto &[name, change] : changes) {
        const QString path = makeFile(name + ".pdf", 600 * 1024);
        std::optional<std::pair<bool, QString>> result;
        http.uploadFileWithUrl(&owner, "/fms/upload", path, {}, {}, {},
                               [&](bool ok, const QVariantMap &, const QString &e) {
                                   result = {ok, e};
                               });
        change(path);
        ASSERT_TRUE(processEventsUntil([&] { return result.has_value(); }, 30000)) << name.toStdString();
        EXPECT_TRUE(result->first) << name.toStdString() << ": " << result->second.toStdString();
        const DevRequest req = service.requestsFor("/fms/upload").value(service.requestsFor("/fms/upload").size() - 1);
        ASSERT_EQ(req.files.size(), 1) << name.toStdString();
        EXPECT_TRUE(req.files[0].content == contents[name + ".pdf"]) << name.toStdString();
    }
    // The copies are gone with their requests.
    ASSERT_TRUE(settleRequests(http));
    EXPECT_TRUE(QDir(AppPaths::cacheDir()).entryList({".korvi-upload-*"}, QDir::Files | QDir::Hidden).isEmpty());
}

// A file that changes while it is copied is not uploaded: its size, time stamp or identity no
// longer match what was counted and hashed.
TEST_F(UploadTest, FileChangedWhileItIsCopied_FailsWithoutARequest)
{
    const QList<std::pair<QString, std::function<void(const QString &)>>> changes{
        {"shrink", [](const QString &p) { QFile::resize(p, 100 * 1024); }},
        {"truncate", [](const QString &p) { QFile::resize(p, 0); }},
        {"grow",
         [](const QString &p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::Append));
             f.write("g");
         }},
        {"rewrite",
         [](const QString &p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             f.write("r");
         }},
        {"replace",
         [](const QString &p) {
             QFile f(p + ".new");
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray(600 * 1024, 'n'));
             f.close();
             ASSERT_TRUE(::rename(QFile::encodeName(p + ".new").constData(), QFile::encodeName(p).constData()) == 0);
         }},
    };
    for (const auto &[name, change] : changes) {
        const QString path = makeFile(name + ".pdf", 600 * 1024);
        // A file written a while ago, so a rewrite shows in its time stamp.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::ReadWrite));
        ASSERT_TRUE(old.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        old.close();
        bool changed = false;
        KVFileSnapshot::setChunkHookForTesting([&, change = change](qint64) {
            if (!std::exchange(changed, true))
                change(path);
        });
        std::optional<std::pair<bool, QString>> result;
        int calls = 0;
        http.uploadFileWithUrl(&owner, "/fms/upload", path, {}, {}, {},
                               [&](bool ok, const QVariantMap &, const QString &e) {
                                   result = {ok, e};
                                   ++calls;
                               });
        KVFileSnapshot::setChunkHookForTesting({});
        ASSERT_TRUE(processEventsUntil([&] { return result.has_value(); })) << name.toStdString();
        ASSERT_TRUE(settleRequests(http));
        EXPECT_EQ(calls, 1) << name.toStdString();
        EXPECT_FALSE(result->first) << name.toStdString();
        EXPECT_TRUE(result->second.contains("changed")) << name.toStdString() << ": " << result->second.toStdString();
    }
    EXPECT_TRUE(service.requestsFor("/fms/upload").isEmpty());
    EXPECT_TRUE(QDir(AppPaths::cacheDir()).entryList({".korvi-upload-*"}, QDir::Files | QDir::Hidden).isEmpty());

    // Not a regular file: nothing is read from it.
    std::optional<bool> ok;
    http.uploadFileWithUrl(&owner, "/fms/upload", "/dev/zero", {}, {}, {},
                           [&](bool o, const QVariantMap &, const QString &) { ok = o; });
    ASSERT_TRUE(processEventsUntil([&] { return ok.has_value(); }));
    EXPECT_FALSE(*ok);
}

TEST_F(UploadTest, ServiceRefusal_FinishesNotOk)
{
    service.failNextReply("/fms/upload", DevService::fail(500, "文件过大"));
    std::optional<std::pair<bool, QString>> result;
    http.uploadFileWithUrl(&owner, "/fms/upload", makeFile("c.bin", 10), {}, {}, {},
                           [&](bool o, const QVariantMap &, const QString &e) {
                               result = {o, e};
                           });
    ASSERT_TRUE(processEventsUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(result->first);
    EXPECT_EQ(result->second, "文件过大");
}

TEST_F(UploadTest, AnEndlessReply_FinishesNotOk)
{
    VirtualClockScope time; // no timer ends anything here
    service.route("POST", "/fms/endless",
                  [](const DevRequest &) { return DevReply::streamed("application/json", {}); });
    std::optional<bool> ok;
    http.uploadFileWithUrl(&owner, "/fms/endless", makeFile("d.bin", 10), {}, {}, {},
                           [&](bool o, const QVariantMap &, const QString &) { ok = o; });
    ASSERT_TRUE(processEventsUntil([&] { return ok.has_value(); }));
    EXPECT_FALSE(*ok);
}

TEST(TlsTest, ExtraCaFile_MustHoldACertificate)
{
    QTemporaryDir dir;
    const QString bogus = dir.path() + "/ca.pem";
    QFile f(bogus);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a certificate");
    f.close();
    HttpManager http;
    EXPECT_FALSE(http.setExtraTrustedCaFile(bogus));
    EXPECT_TRUE(http.extraTrustedCaFile().isEmpty());
    EXPECT_FALSE(http.setExtraTrustedCaFile(dir.path() + "/missing.pem"));
}

TEST(TlsTest, CertificatesAreVerified_AndOnlyTheOneExtraCaIsAddedToTheSystemStore)
{
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "no TLS backend";
    const DevTlsCertificate cert = DevTlsCertificate::generate();
    ASSERT_TRUE(cert.isValid());
    DevService service;
    ASSERT_TRUE(service.useTls(cert.certificatePem, cert.privateKeyPem));
    ASSERT_TRUE(service.start());
    ASSERT_EQ(service.baseUrl().scheme(), "https");
    HttpManager http;
    http.setBaseUrl(service.baseUrl());
    QObject owner;
    const auto health = [&] {
        std::optional<KVMResponse> result;
        http.GET(&owner, "/health", {}, {}, [&](const KVMResponse &r) { result = r; });
        EXPECT_TRUE(processEventsUntil([&] { return result.has_value(); }));
        return result.value_or(KVMResponse{});
    };

    // An unknown issuer is an error, never ignored.
    const KVMResponse refused = health();
    EXPECT_FALSE(refused.successed);
    EXPECT_EQ(refused.code, KVMResponse::NetworkErrorCode);
    EXPECT_TRUE(service.requestsFor("/health").isEmpty());

    QTemporaryDir dir;
    ASSERT_TRUE(cert.writeCertificate(dir.path() + "/ca.pem"));
    ASSERT_TRUE(http.setExtraTrustedCaFile(dir.path() + "/ca.pem"));
    EXPECT_TRUE(health().successed);

    ASSERT_TRUE(http.setExtraTrustedCaFile(QString()));
}

} // namespace
