#pragma once
// UdpSocket: a datagram socket that never waits, for passing data to other programs on this
// machine or the network (the station's telemetry) without slowing the receive path.
//
// Contract:
//  - Addresses are numeric IP addresses only (IPv4 "127.0.0.1" or IPv6 "::1"): a host name
//    would need a lookup that can wait for seconds. ParseEndpoint says which part is wrong.
//  - Open() makes a non-blocking socket for sending to one endpoint; Send() hands one datagram
//    to the system at once or not at all: when the system would have to wait (its buffer
//    full) or refuses, the datagram is dropped and Send() returns false. Nothing is queued.
//  - Bind() makes a non-blocking socket that receives on a local port (0: one the system
//    chooses, see local_port()); Receive() returns a datagram that has arrived, or nothing.
//  - Send is virtual so tests can make the system refuse a datagram.
//  - System calls live here (POSIX sockets or Winsock), nowhere else in the program.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <system_error>

namespace tarvel::platform {

struct UdpEndpoint {
  std::string address;  // as given, e.g. "127.0.0.1"
  std::uint16_t port = 0;
  bool ipv6 = false;
};

// What is wrong with an address and port typed by a user.
enum class EndpointProblem { kNone, kNotAnIpAddress, kPortOutOfRange };

// Checks `address` (a numeric IP address) and `port` (a decimal number 1 to 65535, blanks
// around either ignored); fills `out` when both are good.
EndpointProblem ParseEndpoint(const std::string& address, const std::string& port,
                              UdpEndpoint* out);

class UdpSocket {
 public:
  UdpSocket();
  virtual ~UdpSocket();
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  // A socket for sending to `to`; closes one open before. The system's reason on failure.
  std::error_code Open(const UdpEndpoint& to);
  // A socket receiving on `address`:`port` (port 0: any free one).
  std::error_code Bind(const UdpEndpoint& local);
  void Close();
  bool is_open() const;

  // One datagram to the endpoint given to Open(); false when it was not taken at once.
  virtual bool Send(std::span<const char> datagram);
  // A datagram that has arrived, if any (at most 64 KiB).
  std::optional<std::string> Receive();
  // The port Bind() got; 0 when not bound.
  std::uint16_t local_port() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tarvel::platform
