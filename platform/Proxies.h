#pragma once

#include <QByteArray>
#include <QList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace platform {

/// One question to the desktop's proxy settings (environment, GNOME, KDE, automatic configuration): by which ways a URL
/// is reached. Answers come from a thread of the settings' own, as a script of automatic configuration has to be
/// fetched first and may look up names, for however long; they hold for ten seconds. Any thread.
class ProxyQuestion {
public:
  /// @param url  scheme, host and port alone: a script gets to see all of it.
  /// @param answered  called on another thread once the answer is there, and never when this object is gone. It holds
  /// up all others, so it signals and no more.
  ProxyQuestion(const QByteArray &url, std::function<void()> answered);
  ~ProxyQuestion();
  ProxyQuestion(const ProxyQuestion &) = delete;
  ProxyQuestion &operator=(const ProxyQuestion &) = delete;

  /// The ways as the settings name them, in the order in which they are to be tried: "http://user:password@host:port",
  /// "socks5://host:port", "direct://". Empty when they cannot be told; absent while they are looked up.
  [[nodiscard]] std::optional<QList<QByteArray>> answer() const;
  /// Since when the look-up is under way that has to end first: behind one that hangs, since before this question.
  [[nodiscard]] std::chrono::steady_clock::time_point busySince() const;

private:
  class Private;
  const std::unique_ptr<Private> d;
};

/// News of the network: nothing that is known of proxies holds any more, and a look-up that hangs is left to itself.
/// Any thread.
void forgetProxies();

} // namespace platform
