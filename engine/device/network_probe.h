#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// True if the kernel's IPv4 or IPv6 route table (the text of /proc/net/route and
/// /proc/net/ipv6_route) holds a usable default route through one of `upInterfaces`.
/// Loopback routes and rejecting routes never count.
bool HasDefaultRoute(std::string_view ipv4Routes, std::string_view ipv6Routes,
                     const std::vector<std::string>& upInterfaces);

/// Names of the interfaces that are up and running, loopback left out.
std::vector<std::string> UpInterfaces();

/// True if this machine has a default route through an interface that is up. Reads two small files and
/// the interface list; sends nothing. Always false where the route tables cannot be read.
bool SystemHasDefaultRoute();

}  // namespace engine
