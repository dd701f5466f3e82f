/*
 * Decides whether the machine has a default route by reading the Linux routing tables as text.
 * SystemHasDefaultRoute gathers the running interfaces and both tables, and HasDefaultRoute does
 * the parsing on plain strings, so it can be run on sample text without a network. Other platforms
 * report no route.
 */
#include "engine/device/network_probe.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

#include "engine/core/file_read.h"

#if defined(__linux__)
#include <ifaddrs.h>
#include <net/if.h>
#endif

namespace engine {
namespace {

constexpr unsigned long routeUp = 0x0001;      // RTF_UP
constexpr unsigned long routeReject = 0x0200;  // RTF_REJECT

bool AllZero(std::string_view hex) {
    return !hex.empty() && std::all_of(hex.begin(), hex.end(), [](char c) { return c == '0'; });
}

bool ParseHex(const std::string& text, unsigned long& out) {
    try {
        std::size_t used = 0;
        out = std::stoul(text, &used, 16);
        // The whole text must be a number: "0003" gives 3, while "3x" is refused. stoul throws on
        // empty or oversized input, which also ends as false.
        return used == text.size();
    } catch (...) {
        return false;
    }
}

bool Usable(const std::string& flagsHex, const std::string& iface,
            const std::vector<std::string>& upInterfaces) {
    unsigned long flags = 0;
    // Flags 0003 have the up bit and pass; 0201 is up but also a reject route, so it fails.
    if (!ParseHex(flagsHex, flags) || !(flags & routeUp) || (flags & routeReject)) return false;
    if (iface == "lo") return false;
    return std::find(upInterfaces.begin(), upInterfaces.end(), iface) != upInterfaces.end();
}

std::vector<std::string> Fields(const std::string& line) {
    std::istringstream in(line);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

#if defined(__linux__)
std::string ReadFile(const char* path) {
    // The routing tables are a few KB; a megabyte is already no routing table.
    std::string text, error;
    // A table that cannot be read becomes empty text, which holds no routes.
    return ReadFileCapped(path, text, error, std::size_t{1} << 20) ? text : std::string();
}
#endif

}  // namespace

bool HasDefaultRoute(std::string_view ipv4Routes, std::string_view ipv6Routes,
                     const std::vector<std::string>& upInterfaces) {
    // IPv4: "Iface Destination Gateway Flags RefCnt Use Metric Mask ...", a header line first.
    std::istringstream v4{std::string(ipv4Routes)};
    std::string line;
    std::getline(v4, line);
    while (std::getline(v4, line)) {
        const auto f = Fields(line);
        // Both destination and mask must be zero; a zero destination with another mask covers only
        // part of the address space. Short lines are skipped before their fields are read.
        if (f.size() >= 8 && AllZero(f[1]) && AllZero(f[7]) && Usable(f[3], f[0], upInterfaces)) return true;
    }
    // IPv6: "destination prefix source prefix next-hop metric refcount use flags iface", no header.
    std::istringstream v6{std::string(ipv6Routes)};
    while (std::getline(v6, line)) {
        const auto f = Fields(line);
        // Here the prefix length, in hex, takes the place of the mask: 00 matches every address.
        if (f.size() >= 10 && AllZero(f[0]) && AllZero(f[1]) && Usable(f[8], f[9], upInterfaces)) return true;
    }
    return false;
}

std::vector<std::string> UpInterfaces() {
    std::vector<std::string> names;
#if defined(__linux__)
    ifaddrs* raw = nullptr;
    if (getifaddrs(&raw) != 0) return names;
    // Frees the list on every way out; a failed getifaddrs has already returned above.
    const std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> list(raw, &freeifaddrs);
    for (const ifaddrs* a = list.get(); a; a = a->ifa_next) {
        const unsigned int flags = a->ifa_flags;
        if (!a->ifa_name || !(flags & IFF_UP) || !(flags & IFF_RUNNING) || (flags & IFF_LOOPBACK)) continue;
        // getifaddrs gives an entry per address, so an interface with both IPv4 and IPv6 appears
        // more than once.
        if (std::find(names.begin(), names.end(), a->ifa_name) == names.end())
            names.emplace_back(a->ifa_name);
    }
#endif
    return names;
}

bool SystemHasDefaultRoute() {
#if defined(__linux__)
    const auto up = UpInterfaces();
    // No route can be usable without a running interface, so the tables need not be read.
    if (up.empty()) return false;
    return HasDefaultRoute(ReadFile("/proc/net/route"), ReadFile("/proc/net/ipv6_route"), up);
#else
    return false;
#endif
}

}  // namespace engine
