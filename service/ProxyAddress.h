#pragma once

#include <QByteArray>
#include <QList>

#include <vector>

/// A proxy as libcurl takes it, or none.
struct ProxyAddress {
  QByteArray url{};      ///< "http://", "https://", "socks5h://" or "socks4a://", host and port; empty: no proxy
  QByteArray user{};     ///< as it is, not percent-encoded; empty: none is told
  QByteArray password{}; ///< likewise

  [[nodiscard]] bool isDirect() const { return url.isEmpty(); }
  bool operator==(const ProxyAddress &) const = default;
};

/// The ways that the system's settings name ("http://user:password@host:port", "direct://"), in their order. Kinds that
/// nobody knows are left out; where nothing is left, the direct way is.
[[nodiscard]] std::vector<ProxyAddress> proxyAddresses(const QList<QByteArray> &told);

/// The host of a proxy. @param url  of a ProxyAddress.
[[nodiscard]] QByteArray proxyHost(const QByteArray &url);
