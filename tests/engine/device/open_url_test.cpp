/*
 * Checks which links the device agrees to open. Each test starts from a reset Device with log
 * capture on. An accepted link must come back from LastOpenedURL, while a refused one must return
 * false, leave that record alone and write a log line.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "engine/device/device.h"

namespace engine {
namespace {

class OpenURLTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Device::ResetForTests();
        Log::BeginCapture();
    }
    void TearDown() override {
        Log::EndCapture();
        Device::ResetForTests();
    }
};

TEST_F(OpenURLTest, WebAndStoreLinksAreAcceptedAndRecorded) {
    // The upper-case link shows that the scheme is matched without regard to case and that the
    // text is recorded as given, not normalised.
    for (const char* url : {"https://example.org/bramble-dash/privacy", "http://example.org",
                            "HTTPS://EXAMPLE.ORG/Path?q=1", "market://details?id=com.example.brambledash"}) {
        EXPECT_TRUE(Device::OpenURL(url)) << url;
        EXPECT_EQ(Device::LastOpenedURL(), url);
    }
}

TEST_F(OpenURLTest, EverythingElseIsRefusedAndLogged) {
    ASSERT_TRUE(Device::OpenURL("https://example.org/kept"));
    // The length 25 takes in the 20-character prefix, the NUL and the four letters behind it;
    // without it the string would end at the NUL and be an ordinary web link.
    const std::string refused[] = {
        "",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "ftp://example.org/file",
        "intent://scan/#Intent;end",
        "example.org",
        "//example.org",
        "https:",
        "https://",
        "https:///etc/passwd",
        "https:example.org",
        "market:",
        "-https://example.org",
        "https://example.org/a b",
        "https://example.org\n--help",
        std::string("https://example.org/\0evil", 25),
        "1http://example.org",
        "https://" + std::string(9000, 'a'),
    };
    for (const auto& url : refused) {
        // Capture begins anew for each link, since under a single capture the first refusal's
        // message would satisfy the later checks too.
        Log::BeginCapture();
        EXPECT_FALSE(Device::OpenURL(url)) << url;
        EXPECT_TRUE(Log::SawPart("refused to open link")) << url;
    }
    EXPECT_EQ(Device::LastOpenedURL(), "https://example.org/kept");
}

TEST_F(OpenURLTest, RefusedLinkIsLoggedOnOneLine) {
    EXPECT_FALSE(Device::OpenURL("https://example.org\n[info] forged line"));
    // The line break must come out as a question mark, so a link cannot start a log line of its
    // own.
    EXPECT_TRUE(Log::SawPart("'https://example.org?[info] forged line'"));
    for (const auto& line : Log::Captured()) EXPECT_EQ(line.find('\n'), std::string::npos) << line;
}

}  // namespace
}  // namespace engine
