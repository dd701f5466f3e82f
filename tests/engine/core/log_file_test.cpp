// The log file: every line is through to the file when it is said (a crash right after loses
// nothing), and a run that says a great deal keeps the file to a bounded size with its last lines.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/core/log.h"
#include "tests/support/temp_folder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(LogFile, TheLinesSaidJustBeforeACrashAreInTheFile) {
    TempFolder folder{"bramble-log"};
    const fs::path file = folder / "bramble-dash.log";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Log::SetQuiet(true);
        if (!Log::OpenFile(file)) ::_exit(2);
        Log::Info("an ordinary line");
        Log::Warning("something went wrong");
        Log::Error("and then worse");
        ::kill(::getpid(), SIGKILL);  // no destructor, no exit handler runs
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(ReadAll(file),
              "[info] an ordinary line\n[warning] something went wrong\n[error] and then worse\n");
}

TEST(LogFile, ARunThatSaysAGreatDealKeepsTheFileBoundedWithItsLastLines) {
    TempFolder folder{"bramble-log"};
    const fs::path file = folder / "bramble-dash.log";
    Log::SetQuiet(true);
    ASSERT_TRUE(Log::OpenFile(file));
    std::uintmax_t largest = 0;
    const std::string padding(90, '.');
    for (int i = 0; i < 20000; ++i) {  // about 2 MB said
        Log::Info("line " + std::to_string(i) + " " + padding);
        if (i % 100 == 0) largest = std::max(largest, fs::file_size(file));
    }
    Log::CloseFile();
    Log::SetQuiet(false);
    EXPECT_LE(largest, Log::kMaxFileBytes + 200);
    const std::string text = ReadAll(file);
    EXPECT_LE(text.size(), Log::kMaxFileBytes + 200);
    EXPECT_EQ(text.rfind("[info] (older lines of the log dropped", 0), 0u);
    EXPECT_NE(text.find("line 19999 " + padding + "\n"), std::string::npos);
    EXPECT_EQ(text.find("line 0 "), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
}

}  // namespace
}  // namespace engine
