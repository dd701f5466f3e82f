/*
 * Checks how the device decides whether it has a network. HasDefaultRoute is fed routing tables as
 * text, in the Linux kernel's IPv4 and IPv6 layouts, plus the names of the interfaces that are up,
 * so its cases do not depend on the machine. The Reachability tests work on the static state of
 * Device, where an override takes precedence over the system's own routes until it is cleared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/device/device.h"
#include "engine/device/network_probe.h"

namespace engine {
namespace {

constexpr const char* ipv4Header =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n";
// Destination and mask are both zero, which makes this a default route. Flags 0003 hold the up bit
// (1) and the gateway bit (2).
constexpr const char* ipv4Default = "eth0\t00000000\t010200C0\t0003\t0\t0\t0\t00000000\t0\t0\t0\n";
constexpr const char* ipv4Subnet = "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n";
constexpr const char* ipv6Default =
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
    "fd000000000000000000000000000001 00000400 00000002 00000000 00000003     wlan0\n";
// The destination is all zeros here too, but the flags lack the up bit and the interface is the
// loopback, so it must not count as a way out.
constexpr const char* ipv6LoopbackReject =
    "00000000000000000000000000000000 00 00000000000000000000000000000000 00 "
    "00000000000000000000000000000000 ffffffff 00000001 00000000 00200200       lo\n";

struct RouteCase {
    const char* name;
    std::string ipv4;
    std::string ipv6;
    std::vector<std::string> up;
    bool expected;
};

// A route counts when it is a default route, is marked up and leaves through a listed interface
// other than the loopback. The failing cases each break one of these or give text that holds no
// route. Flags 0002, for example, are a gateway without the up bit. In the header case "Iface" is
// listed as an interface, so a parser that did not skip the heading could match it.
TEST(NetworkProbe, DefaultRouteThroughAnUpInterface) {
    const std::string header = ipv4Header;
    const RouteCase cases[] = {
        {"ipv4 default", header + ipv4Subnet + ipv4Default, "", {"eth0"}, true},
        {"only a subnet route", header + ipv4Subnet, "", {"eth0"}, false},
        {"default via a down interface", header + ipv4Default, "", {"wlan0"}, false},
        {"default route not up",
         header + "eth0\t00000000\t010200C0\t0002\t0\t0\t0\t00000000\t0\t0\t0\n",
         "",
         {"eth0"},
         false},
        {"default via loopback",
         header + "lo\t00000000\t00000000\t0001\t0\t0\t0\t00000000\t0\t0\t0\n",
         "",
         {"lo"},
         false},
        {"ipv6 default", header, ipv6Default, {"wlan0"}, true},
        {"ipv6 reject on loopback", header, ipv6LoopbackReject, {"lo", "eth0"}, false},
        {"header mistaken for a route", header, "", {"Iface"}, false},
        {"garbled lines", header + "eth0 zz\n\n\t\n", "xx yy\n", {"eth0"}, false},
        {"nothing readable", "", "", {"eth0"}, false},
    };
    for (const auto& c : cases) EXPECT_EQ(HasDefaultRoute(c.ipv4, c.ipv6, c.up), c.expected) << c.name;
}

TEST(Reachability, OverrideWinsUntilCleared) {
    Device::ResetForTests();
    for (auto r : {NetworkReachability::NotReachable, NetworkReachability::ReachableViaCarrierDataNetwork,
                   NetworkReachability::ReachableViaLocalAreaNetwork}) {
        Device::SetReachabilityOverride(r);
        EXPECT_EQ(Device::Reachability(), r);
    }
    Device::ClearReachabilityOverride();
    // The expected value is worked out from the same machine's routes, so the test holds with or
    // without a network. Carrier data is never expected here, as it is reached through the
    // override.
    const auto expected = SystemHasDefaultRoute() ? NetworkReachability::ReachableViaLocalAreaNetwork
                                                  : NetworkReachability::NotReachable;
    EXPECT_EQ(Device::Reachability(), expected);
    Device::ResetForTests();
}

// The option words are matched exactly: "WiFi" and the empty string give no value rather than a
// default.
TEST(Reachability, NetworkOptionValues) {
    EXPECT_EQ(Device::ParseNetworkOption("none"), NetworkReachability::NotReachable);
    EXPECT_EQ(Device::ParseNetworkOption("wifi"), NetworkReachability::ReachableViaLocalAreaNetwork);
    EXPECT_EQ(Device::ParseNetworkOption("carrier"), NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_EQ(Device::ParseNetworkOption("WiFi"), std::nullopt);
    EXPECT_EQ(Device::ParseNetworkOption(""), std::nullopt);
}

}  // namespace
}  // namespace engine
