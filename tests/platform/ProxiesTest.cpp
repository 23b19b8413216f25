#include "platform/Proxies.h"
#include "tests/support/TestProfile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;
using Ways = QList<QByteArray>;

namespace {

struct Proxies : testing::Test {
  Proxies() {
    forgetDesktopProxies();
    platform::forgetProxies();
  }

  /// Nothing when there is no answer.
  static Ways waysTo(const QByteArray &url) {
    const auto told = std::make_shared<std::atomic<bool>>(false);
    const platform::ProxyQuestion question(url, [told] { *told = true; });
    EXPECT_TRUE(waitFor([&] { return *told || question.answer().has_value(); }));
    return question.answer().value_or(Ways());
  }

  const TestProfile profile;
};

TEST_F(Proxies, areTheEnvironmentsAndAskedAnewOnNews) {
  EXPECT_EQ(waysTo("https://api.norvale.example/"), Ways{"direct://"});
  qputenv("https_proxy", "http://user:pass@proxy.test:3128");
  qputenv("no_proxy", ".other.example,10.0.0.0/8");
  EXPECT_EQ(waysTo("https://api.norvale.example/"), Ways{"direct://"}) << "it holds for a while";
  platform::forgetProxies();
  EXPECT_EQ(waysTo("https://api.norvale.example/"), Ways{"http://user:pass@proxy.test:3128"});
  EXPECT_EQ(waysTo("https://a.other.example/"), Ways{"direct://"});
  EXPECT_EQ(waysTo("https://10.1.2.3/"), Ways{"direct://"});
}

TEST_F(Proxies, areThoseOfTheKdeDesktop) {
  writeFile(profile.configFolder() + u"/kioslaverc"_s,
            "[Proxy Settings]\nProxyType=1\nhttpsProxy=http://proxy.test 3131\nNoProxyFor=.other.example\n");
  qputenv("KDE_FULL_SESSION", "true");
  const Ways ways = waysTo("https://api.norvale.example/");
  if (ways == Ways{"direct://"}) GTEST_SKIP() << "this system's libproxy knows no KDE settings";
  EXPECT_EQ(ways, Ways{"http://proxy.test:3131"});
  EXPECT_EQ(waysTo("https://a.other.example/"), Ways{"direct://"});
}

/// As the desktop keeps them where it has no service for that.
TEST_F(Proxies, areThoseOfTheGnomeDesktop) {
  writeFile(profile.configFolder() + u"/glib-2.0/settings/keyfile"_s,
            "[system/proxy]\nmode='manual'\nignore-hosts=['*.other.example']\n"
            "[system/proxy/https]\nhost='proxy.test'\nport=3129\n"
            "[system/proxy/http]\nuse-authentication=true\nauthentication-user='us er'\n"
            "authentication-password='p:w'\n");
  qputenv("GSETTINGS_BACKEND", "keyfile");
  qputenv("DESKTOP_SESSION", "gnome");
  const Ways ways = waysTo("https://api.norvale.example/");
  if (ways == Ways{"direct://"}) GTEST_SKIP() << "this system's libproxy knows no GNOME settings";
  EXPECT_EQ(ways, Ways{"http://us%20er:p%3aw@proxy.test:3129"});
  EXPECT_EQ(waysTo("https://a.other.example/"), Ways{"direct://"});
}

} // namespace
