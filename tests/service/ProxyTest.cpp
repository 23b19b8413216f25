#include "platform/Proxies.h"
#include "sandbox/TestProxy.h"
#include "service/CurlOutcome.h"
#include "service/KaKeptConnections.h"
#include "service/KaProxyChoice.h"
#include "service/KaTransport.h"
#include "service/SaveOrder.h"
#include "service/ServiceClock.h"
#include "tests/service/DeadAddress.h"
#include "tests/service/ServiceFixture.h"

#include <curl/curl.h>

#include <thread>
#include <tuple>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using sandbox::Endpoint;
using sandbox::TestProxy;
using Clock = std::chrono::steady_clock;

namespace {

using enum TransportOutcome;

/// A service whose hosts nobody knows but proxies.
struct Proxied : ServiceTest {
  Proxied() : ServiceTest({.domain = u"sandbox.test"_s}) { forgetDesktopProxies(); }

  [[nodiscard]] QString at(const QString &host) const {
    return u"https://%1.sandbox.test:%2/configuration"_s.arg(host).arg(service.port());
  }
  static QByteArray name(const TestProxy &which, const QByteArray &credentials = {}) {
    return "http://" + credentials + "127.0.0.1:" + QByteArray::number(which.port());
  }
  static void use(const QByteArray &way) { qputenv("https_proxy", way); }
  /// Has @p server hand out a script whose function returns @p ways. @return how it is named.
  static QByteArray script(TestProxy &server, const QByteArray &ways) {
    const QByteArray text = "function FindProxyForURL(url, host) { return " + ways + "; }";
    server.answerWith("HTTP/1.1 200 OK\r\nContent-Type: application/x-ns-proxy-autoconfig\r\nContent-Length: "
                      + QByteArray::number(text.size()) + "\r\n\r\n" + text);
    return "pac+" + name(server) + "/proxy.pac";
  }
  static void setLimit(const char *seconds) {
    platform::standardUserDefaults().setString(u"timeoutIntervalForRequest"_s, QString::fromLatin1(seconds));
  }
  [[nodiscard]] static HttpAnswer ask(const QString &url) {
    return KaHttpTransfer(std::make_shared<KaTransport>()).perform({.url = url});
  }

  TestProxy proxy{service.port(), {.user = "us er", .password = "p:w@/%"}};
  const QByteArray named = name(proxy, "us%20er:p%3Aw%40%2f%25@");
};

TEST_F(Proxied, requestsOfEveryKindGoThroughTunnelsThatLearnNothingOfThem) {
  use(named);
  EXPECT_EQ(request.getKaAppId().result, KaResultCode::Success);
  EXPECT_EQ(request.getAwsTemporaryCredential(u"t"_s).statusCode, 400) << "an answer of the service's own";
  EXPECT_EQ(request.getAWSS3ObjectTag(by, imageKey).result, KaResultCode::Success);
  const SavedObject saved =
      request.getAwsS3Object(presigned(imageKey), by, {picture(u"default.JPG"_s), image.body.size()});
  EXPECT_EQ(contentOf(saved.outputFilePath), image.body);
  EXPECT_EQ(savedFiles(), QStringList{u"IMG_1.JPG"_s}) << "not as the proxy's header says";
  const QByteArray port = ':' + QByteArray::number(service.port());
  EXPECT_EQ(proxy.tunnels(), (QList<QByteArray>{"api.sandbox.test" + port, "sts.sandbox.test" + port,
                                                sandbox::contentBucket().toLatin1() + ".s3.sandbox.test" + port}))
      << "one for the storage: its connection is kept";
  EXPECT_EQ(proxy.requests().size(), 6) << "the password is shown when it is asked for";
  for (const QByteArray &head : proxy.requests())
    EXPECT_FALSE(head.toLower().contains("amz") || head.contains("Signature")) << head.toStdString();
}

/// What stands between and answers itself.
struct Portal {
  const char *name;
  QByteArray answer;
  TransportOutcome outcome = Failed;
};

class Interception : public Proxied, public testing::WithParamInterface<Portal> {};

TEST_P(Interception, isNeverTakenForTheService) {
  setLimit(GetParam().outcome == Failed && !GetParam().answer.contains("\r\n\r\n") ? "2" : "20");
  use(named);
  proxy.answerWith(GetParam().answer);
  const HttpAnswer told = ask(at(u"api"_s));
  EXPECT_EQ(told.outcome, GetParam().outcome);
  EXPECT_EQ(told.status, 0);
  EXPECT_TRUE(told.headers.empty() && told.body.isEmpty());
  EXPECT_FALSE(ServiceClock::isFarOff()) << "whatever its clock shows";
  KaServerRequest asking;
  EXPECT_EQ(asking.getKaAppId().result,
            GetParam().outcome == Failed ? KaResultCode::Offline : KaResultCode::SecureConnectionFailed);
  EXPECT_EQ(asking.getAwsS3Object(presigned(imageKey), by, {picture(u"default.JPG"_s), image.body.size()}).result,
            KaResultCode::NoHttpStatus);
  EXPECT_EQ(savedFiles(), QStringList());
  EXPECT_FALSE(proxy.requests().isEmpty());
  EXPECT_TRUE(service.requests().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    By, Interception,
    testing::Values(
        Portal{"redirect", "HTTP/1.1 302 Found\r\nLocation: https://portal.test/\r\nContent-Length: 0\r\n\r\n"},
        Portal{"refusal",
               "HTTP/1.1 403 Forbidden\r\nDate: Fri, 01 Jan 2021 00:00:00 GMT\r\nContent-Length: 4\r\n\r\nno!\n"},
        Portal{"password", "HTTP/1.1 407 No\r\nProxy-Authenticate: Basic realm=\"x\"\r\nContent-Length: 0\r\n\r\n"},
        Portal{"gateway", "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"},
        Portal{"page", "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n<html><body>Welcome</body></html>\r\n",
               SecureConnectionFailed},
        Portal{"silence", "HTTP/1.1 200 OK\r\n"}),
    [](const auto &row) { return row.param.name; });

TEST_F(Proxied, hostsAreKnownByTheirCertificatesAlone) {
  use(named);
  proxy.leadTo(service.badlyCertifiedPort(sandbox::BadCertificate::UnknownAuthority));
  EXPECT_EQ(ask(at(u"api"_s)).outcome, SecureConnectionFailed);
  EXPECT_TRUE(service.requests().isEmpty());
}

TEST_F(Proxied, hostsGoWithoutWhereTheSettingsSaySo) {
  use(named);
  qputenv("no_proxy", "elsewhere.test,api.sandbox.test");
  setLimit("2");
  EXPECT_EQ(ask(at(u"api"_s)).outcome, Failed) << "nobody knows the host";
  EXPECT_TRUE(proxy.requests().isEmpty());
  EXPECT_NE(ask(at(u"sts"_s)).status, 0);
  EXPECT_EQ(ask(u"https://api.localhost:%1/configuration"_s.arg(service.port())).outcome, SecureConnectionFailed)
      << "this computer is asked itself, and has no such name";
  EXPECT_EQ(proxy.tunnels().size(), 1);
}

TEST_F(Proxied, settingsAreAskedAgainOnNewsOfTheNetwork) {
  TestProxy other(service.port());
  use(named);
  EXPECT_EQ(request.getKaAppId().result, KaResultCode::Success);
  use(name(other));
  request.networkChanged();
  EXPECT_EQ(request.getKaAppId().result, KaResultCode::Success);
  EXPECT_EQ(proxy.tunnels().size(), 1);
  EXPECT_EQ(other.tunnels().size(), 1);
}

/// Scripts of automatic configuration.
struct Scripted : Proxied {
  void SetUp() override {
    TestProxy trial(0);
    use(script(trial, "'PROXY known.test:1'"));
    const platform::ProxyQuestion question("https://elsewhere.test/", [] {});
    ASSERT_TRUE(waitFor([&] { return question.answer().has_value(); }));
    if (question.answer() != QList<QByteArray>{"http://known.test:1"}) GTEST_SKIP() << "this system runs no scripts";
  }

  TestProxy server{0};
  TestProxy other{service.port()};
};

TEST_F(Scripted, nameTheNextOneWhereOneCannotBeReached) {
  quint16 dead = 0;
  {
    const TestProxy gone(0);
    dead = gone.port();
  }
  const DeadAddress silence("127.0.0.2", dead);
  setLimit("3");
  const QByteArray port = ':' + QByteArray::number(dead);
  QByteArray ways = "'PROXY 127.0.0.1" + port + "; PROXY unknown.invalid:1; PROXY 127.0.0.2" + port;
  for (const TestProxy *const alive : {&other, &proxy})
    ways += "; PROXY " + name(*alive).mid(7);
  use(script(server, ways + "'"));
  EXPECT_EQ(ask(at(u"api"_s)).status, 200);
  EXPECT_EQ(server.requests().size(), 1);
  EXPECT_EQ(other.tunnels().size(), 1);
  other.answerWith("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n");
  EXPECT_EQ(ask(at(u"api"_s)).outcome, Failed);
  EXPECT_TRUE(proxy.requests().isEmpty()) << "what one refuses is not for another to allow";
}

TEST_F(Scripted, keepToOneWayOnceAnAnswerHasBegun) {
  TestProxy second(service.port());
  setLimit("2");
  use(script(server, "'PROXY " + name(other).mid(7) + "; PROXY " + name(second).mid(7) + "'"));
  KaServerRequest asking;
  const SaveOrder order{picture(u"default.JPG"_s), image.body.size()};
  const auto save = [&] { return asking.getAwsS3Object(presigned(imageKey), by, order).result; };
  ASSERT_EQ(save(), KaResultCode::Success);
  QFile::remove(picture(u"IMG_1.JPG"_s));
  service.order(Endpoint::ObjectGet, {.kind = sandbox::Fault::Kind::SlowBody}); // on the kept connection
  EXPECT_EQ(save(), KaResultCode::NoHttpStatus);
  EXPECT_EQ(savedFiles(), QStringList());
  EXPECT_TRUE(second.requests().isEmpty());
  EXPECT_EQ(other.tunnels().size(), 1);
}

TEST_F(Scripted, areFetchedAnewOnNewsOfTheNetwork) {
  use(script(server, "'PROXY " + name(other).mid(7) + "'"));
  EXPECT_EQ(request.getKaAppId().result, KaResultCode::Success);
  TestProxy next(service.port());
  script(server, "'PROXY " + name(next).mid(7) + "'");
  request.dropConnections(); // as at the end of each run
  EXPECT_EQ(request.getKaAppId().result, KaResultCode::Success);
  EXPECT_EQ(server.requests().size(), 1);
  request.networkChanged();
  EXPECT_EQ(request.getKaAppId().result, KaResultCode::Success);
  EXPECT_EQ(other.tunnels().size(), 2);
  EXPECT_EQ(next.tunnels().size(), 1);
}

TEST_F(Scripted, learnNoMoreThanTheHost) {
  use(script(server, "'PROXY ' + (url.length > 50 ? 'unknown.invalid:1' : '" + name(other).mid(7) + "')"));
  EXPECT_EQ(ask(at(u"api"_s) + u"?Signature=0123456789"_s).status, 200);
}

/// A script that never comes, so that the look-up hangs for good.
struct Hanging : Proxied {
  Hanging() {
    server.answerWith("HTTP/1.1 200 OK\r\n");
    use("pac+" + name(server) + "/proxy.pac");
  }
  TestProxy server{0};
};

TEST_F(Hanging, endsWithItsRequestAtOnce) {
  for (int times = 0; times < 2; ++times) {
    Clock::time_point stopped;
    std::jthread other([&] {
      EXPECT_TRUE(waitFor([&] { return !server.requests().isEmpty(); }));
      std::this_thread::sleep_for(100ms); // the second one waits behind the first
      stopped = Clock::now();
      request.stopServerRequest();
    });
    EXPECT_EQ(request.getKaAppId().result, KaResultCode::Offline);
    EXPECT_LT(Clock::now() - stopped, 1s * kSlowness);
  }
}

TEST_F(Hanging, countsAsNoProxyAndIsLeftBehindOnNewsOfTheNetwork) {
  setLimit("2"); // so that half of it is patience with the settings
  auto start = Clock::now();
  EXPECT_EQ(ask(at(u"api"_s)).outcome, Failed) << "nobody knows the host";
  EXPECT_GE(Clock::now() - start, 1s);
  use(named);
  request.networkChanged();
  start = Clock::now();
  EXPECT_EQ(ask(at(u"api"_s)).status, 200);
  EXPECT_LT(Clock::now() - start, 1s * kSlowness);
  EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(Proxied, serviceNeedsNoNetworkWhenTheProxyIsOnThisComputer) {
  EXPECT_FALSE(isServiceProxyOnLoopback(5s));
  use(named);
  platform::forgetProxies();
  EXPECT_TRUE(isServiceProxyOnLoopback(5s));
  use("http://user:pass@proxy.test:3128");
  platform::forgetProxies();
  EXPECT_FALSE(isServiceProxyOnLoopback(5s));
}

TEST(ProxyAddress, isWhatTheSettingsName) {
  const ProxyAddress direct;
  const ProxyAddress plain = {"http://proxy.test:3128"};
  const std::pair<QList<QByteArray>, std::vector<ProxyAddress>> cases[] = {
      {{}, {direct}},
      {{"direct://"}, {direct}},
      {{"junk://proxy.test:1", ""}, {direct}},
      {{"http://proxy.test:3128", "direct://"}, {plain, direct}},
      {{"proxy.test:3128", "HTTP://proxy.test:3128/"}, {plain, plain}},
      {{"http://proxy.test", "http://[::1]", "https://[::1]:8/"},
       {{"http://proxy.test:80"}, {"http://[::1]:80"}, {"https://[::1]:8"}}},
      {{"socks://s.test:1", "socks4://s.test", "socks5://s.test"},
       {{"socks5h://s.test:1"}, {"socks4a://s.test:1"}, {"socks4a://s.test:1080"}, {"socks5h://s.test:1080"}}},
      {{"http://a%40b:c%3ad@p.test:1", "http://u:p@w/x@p.test:1", "http://u@p.test:1"},
       {{"http://p.test:1", "a@b", "c:d"}, {"http://p.test:1", "u", "p@w/x"}, {"http://p.test:1", "u"}}},
  };
  for (const auto &[told, addresses] : cases)
    EXPECT_EQ(proxyAddresses(told), addresses) << told.join(' ').toStdString();
}

TEST(ProxyOutcome, tellsWhatCannotBeReachedFromWhatRefuses) {
  const std::tuple<int, long, bool> cases[] = {{CURLE_COULDNT_RESOLVE_PROXY, CURLPX_OK, true},
                                               {CURLE_COULDNT_CONNECT, CURLPX_OK, true},
                                               {CURLE_PROXY, CURLPX_BAD_VERSION, true},
                                               {CURLE_PROXY, CURLPX_CLOSED, true},
                                               {CURLE_PROXY, CURLPX_REPLY_NOT_ALLOWED, false},
                                               {CURLE_PROXY, CURLPX_NO_AUTH, false},
                                               {CURLE_RECV_ERROR, CURLPX_OK, false}};
  for (const auto &[code, proxyError, isUnreachable] : cases)
    EXPECT_EQ(saysUnreachable(code, proxyError), isUnreachable) << code << ' ' << proxyError;
}

TEST(ProxyChoice, triesLastWhatCouldNotBeReachedUntilNewsOfTheNetwork) {
  const ProxyAddress one = {"http://one.test:1"};
  const ProxyAddress two = {"http://two.test:1"};
  const ProxyAddress direct;
  KaProxyChoice choice;
  const std::vector asTold{one, direct, two};
  const auto before = Clock::now();
  choice.noteUnreachable(one, before);
  choice.noteUnreachable(direct, before);
  EXPECT_EQ(choice.inOrder(asTold), (std::vector{direct, two, one}));
  choice.forget();
  EXPECT_EQ(choice.inOrder(asTold), asTold);
  choice.noteUnreachable(one, before);
  EXPECT_EQ(choice.inOrder(asTold), asTold) << "that was the network before";
  choice.noteUnreachable(one, Clock::now());
  choice.noteReached(one);
  EXPECT_EQ(choice.inOrder(asTold), asTold);
}

} // namespace
