#include "log/KaLogUtility.h"
#include "sandbox/TestProxy.h"
#include "tests/engine/EngineFixture.h"
#include "tests/log/LogFile.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using sandbox::TestProxy;

namespace {

const QStringList kBoth{u"2024_04_30/A.JPG"_s, u"2024_04_30/B.JPG"_s};

/// A service whose hosts nobody knows but a proxy.
struct Proxied : ProcessorTest {
  Proxied() : ProcessorTest({}, u"user-0001"_s, {.domain = u"sandbox.test"_s, .requestsPerConnection = 1}) {
    forgetDesktopProxies();
    qputenv("https_proxy", "http://user:pass%40word@127.0.0.1:" + QByteArray::number(proxy.port()));
    delegate.change([](auto &answers) { answers.waits.pollingError = 1ms; });
    addImages("A.JPG B.JPG");
  }
  ~Proxied() override { processor.reset(); }

  TestProxy proxy{service.port(), {.user = "user", .password = "pass@word"}};
};

TEST_F(Proxied, runFetchesAllByAProxyWhosePasswordNobodyIsTold) {
  ASSERT_TRUE(run());
  EXPECT_EQ(files(), kBoth);
  EXPECT_GE(proxy.tunnels().size(), 4) << "of the API, the identity provider, STS and the storage";
  const QString log = loggedLines(profile).join(u'\n');
  EXPECT_FALSE(log.isEmpty());
  EXPECT_FALSE(log.contains(u"pass"));
  EXPECT_FALSE(log.contains(QString::fromLatin1(QByteArray("user:pass@word").toBase64())));
}

TEST_F(Proxied, runBehindAPortalFailsAndHealsByItself) {
  proxy.answerWith("HTTP/1.1 302 Found\r\nLocation: https://portal.test/login\r\nContent-Length: 0\r\n\r\n");
  start();
  ASSERT_TRUE(delegate.waitForEvent(u"result 17"_s));
  EXPECT_EQ(delegate.answers().cause, KaFaultCause::NoAnswer);
  EXPECT_EQ(files(), QStringList());
  EXPECT_TRUE(service.requests().isEmpty());
  proxy.answerWith({});
  ASSERT_TRUE(delegate.waitForEvent(u"link holds"_s));
  EXPECT_TRUE(waitFor([this] { return files() == kBoth; }));
}

TEST_F(Proxied, runWhosePortalAppearsInItsMidstSavesNoneOfItsPages) {
  delegate.change([this](auto &answers) {
    answers.onEvent = [this](const QString &event) {
      if (event == u"status 1"_s) proxy.answerWith("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\n<html>hi\n");
    };
  });
  ASSERT_TRUE(run());
  EXPECT_GT(service.requestCount(sandbox::Endpoint::ListItems), 0);
  EXPECT_EQ(files(), QStringList());
}

/// A script of automatic configuration that never comes.
TEST_F(Proxied, runInALookUpThatHangsEndsAtOnce) {
  TestProxy server(0);
  server.answerWith("HTTP/1.1 200 OK\r\n");
  qputenv("https_proxy", "pac+http://127.0.0.1:" + QByteArray::number(server.port()) + "/proxy.pac");
  start();
  ASSERT_TRUE(waitFor([&] { return !server.requests().isEmpty(); }));
  const auto asked = std::chrono::steady_clock::now();
  processor.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s * kSlowness);
}

} // namespace
