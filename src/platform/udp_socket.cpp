/*
 * Hides POSIX sockets and Winsock behind a few helpers (handle type, last error, closing), so the
 * socket code is written once. ParseEndpoint checks typed text and records the address family.
 * Open and Bind turn an accepted endpoint into a stored sockaddr and a non-blocking socket, with
 * Bind reusing Open. Send and Receive each make one system call and report failure or no data
 * instead of waiting.
 */
#include "platform/udp_socket.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cstring>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#endif

namespace tarvel::platform {
namespace {

#ifdef _WIN32
using Handle = SOCKET;
constexpr Handle kNoSocket = INVALID_SOCKET;
// Winsock keeps its own error number apart from errno, so it is read with WSAGetLastError and
// belongs to the system category.
std::error_code LastError() {
  return {WSAGetLastError(), std::system_category()};
}
void CloseHandle(Handle s) {
  closesocket(s);
}
#else
using Handle = int;
constexpr Handle kNoSocket = -1;
std::error_code LastError() {
  return {errno, std::generic_category()};
}
void CloseHandle(Handle s) {
  ::close(s);
}
#endif

// Strips leading and trailing whitespace, so "  80 " gives "80" and an all-blank text becomes
// empty.
std::string Trimmed(const std::string& text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])))
    ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])))
    --end;
  return text.substr(begin, end - begin);
}

// The socket address of an endpoint ParseEndpoint accepted.
struct SocketAddress {
  sockaddr_storage storage{};
  socklen_t size = 0;
};

// inet_pton's result is not checked because the endpoint came through ParseEndpoint, which parsed
// its address in the family ipv6 names. size is that family's own struct length, as sendto and
// bind expect.
SocketAddress ToSocketAddress(const UdpEndpoint& e) {
  SocketAddress a;
  if (e.ipv6) {
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&a.storage);
    in6->sin6_family = AF_INET6;
    in6->sin6_port = htons(e.port);
    inet_pton(AF_INET6, e.address.c_str(), &in6->sin6_addr);
    a.size = sizeof(sockaddr_in6);
  } else {
    auto* in4 = reinterpret_cast<sockaddr_in*>(&a.storage);
    in4->sin_family = AF_INET;
    in4->sin_port = htons(e.port);
    inet_pton(AF_INET, e.address.c_str(), &in4->sin_addr);
    a.size = sizeof(sockaddr_in);
  }
  return a;
}

// On POSIX the descriptor is also marked close-on-exec, and a failure at any step counts as
// failure.
bool MakeNonBlocking(Handle s) {
#ifdef _WIN32
  u_long on = 1;
  return ioctlsocket(s, FIONBIO, &on) == 0;
#else
  const int flags = fcntl(s, F_GETFL);
  return flags >= 0 && fcntl(s, F_SETFL, flags | O_NONBLOCK) == 0 &&
         fcntl(s, F_SETFD, FD_CLOEXEC) == 0;
#endif
}

}  // namespace

EndpointProblem ParseEndpoint(const std::string& address, const std::string& port,
                              UdpEndpoint* out) {
  UdpEndpoint e;
  e.address = Trimmed(address);
  // Sixteen bytes hold an IPv6 address, the larger of the two, so one buffer serves both tries;
  // IPv4 is tried first.
  std::array<unsigned char, 16> bytes{};
  if (inet_pton(AF_INET, e.address.c_str(), bytes.data()) == 1) {
    e.ipv6 = false;
  } else if (inet_pton(AF_INET6, e.address.c_str(), bytes.data()) == 1) {
    e.ipv6 = true;
  } else {
    return EndpointProblem::kNotAnIpAddress;
  }
  const std::string digits = Trimmed(port);
  unsigned value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Only whole decimal text passes: "80x" stops early, "-1" and "" give an error, and "0" and
  // "70000" fall outside 1 to 65535, each giving kPortOutOfRange.
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || value < 1 ||
      value > 65535)
    return EndpointProblem::kPortOutOfRange;
  e.port = static_cast<std::uint16_t>(value);
  // out stays untouched on any problem and may be null just to check the text.
  if (out) *out = e;
  return EndpointProblem::kNone;
}

struct UdpSocket::Impl {
  Handle socket = kNoSocket;
  SocketAddress to;
  bool winsock_started = false;
};

UdpSocket::UdpSocket() : impl_(std::make_unique<Impl>()) {
#ifdef _WIN32
  WSADATA data;
  // Each socket object starts Winsock itself, and the destructor undoes only a start that
  // succeeded.
  impl_->winsock_started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
#endif
}

UdpSocket::~UdpSocket() {
  Close();
#ifdef _WIN32
  if (impl_->winsock_started) WSACleanup();
#endif
}

void UdpSocket::Close() {
  if (impl_->socket != kNoSocket) CloseHandle(impl_->socket);
  impl_->socket = kNoSocket;
}

bool UdpSocket::is_open() const {
  return impl_->socket != kNoSocket;
}

// The target is stored before the socket exists; on failure the port stays closed and the system's
// reason is returned.
std::error_code UdpSocket::Open(const UdpEndpoint& to) {
  Close();
  impl_->to = ToSocketAddress(to);
  const Handle s = ::socket(to.ipv6 ? AF_INET6 : AF_INET, SOCK_DGRAM, 0);
  if (s == kNoSocket) return LastError();
  if (!MakeNonBlocking(s)) {
    const std::error_code why = LastError();
    CloseHandle(s);
    return why;
  }
  impl_->socket = s;
  return {};
}

std::error_code UdpSocket::Bind(const UdpEndpoint& local) {
  // Binding reuses Open, so the local endpoint becomes the stored address; a failed bind closes
  // the new socket again.
  if (const std::error_code why = Open(local)) return why;
  if (::bind(impl_->socket, reinterpret_cast<const sockaddr*>(&impl_->to.storage),
             impl_->to.size) != 0) {
    const std::error_code why = LastError();
    Close();
    return why;
  }
  return {};
}

bool UdpSocket::Send(std::span<const char> datagram) {
  if (impl_->socket == kNoSocket) return false;
    // An unconnected socket: a port nobody listens on does not turn later sends into errors.
#ifdef _WIN32
  const int sent = ::sendto(impl_->socket, datagram.data(), static_cast<int>(datagram.size()), 0,
                            reinterpret_cast<const sockaddr*>(&impl_->to.storage), impl_->to.size);
#else
  const ssize_t sent =
      ::sendto(impl_->socket, datagram.data(), datagram.size(), MSG_NOSIGNAL,
               reinterpret_cast<const sockaddr*>(&impl_->to.storage), impl_->to.size);
#endif
  // A datagram the system took only in part counts as not sent.
  return sent >= 0 && static_cast<std::size_t>(sent) == datagram.size();
}

std::optional<std::string> UdpSocket::Receive() {
  if (impl_->socket == kNoSocket) return std::nullopt;
  // 64 KiB is more than the largest UDP payload, so any datagram fits.
  std::string buffer(65536, '\0');
#ifdef _WIN32
  const int got = ::recv(impl_->socket, buffer.data(), static_cast<int>(buffer.size()), 0);
#else
  const ssize_t got = ::recv(impl_->socket, buffer.data(), buffer.size(), 0);
#endif
  // On the non-blocking socket an empty queue makes recv fail, so both no datagram and a real
  // error give nothing.
  if (got < 0) return std::nullopt;
  buffer.resize(static_cast<std::size_t>(got));
  return buffer;
}

std::uint16_t UdpSocket::local_port() const {
  if (impl_->socket == kNoSocket) return 0;
  sockaddr_storage local{};
  socklen_t size = sizeof(local);
  if (getsockname(impl_->socket, reinterpret_cast<sockaddr*>(&local), &size) != 0) return 0;
  if (local.ss_family == AF_INET6) return ntohs(reinterpret_cast<sockaddr_in6*>(&local)->sin6_port);
  return ntohs(reinterpret_cast<sockaddr_in*>(&local)->sin_port);
}

}  // namespace tarvel::platform
