// `bramble-dash --bench` on a tiny workload: it runs to the end and prints every figure, each on
// its own line with a number in it. The figures themselves depend on the machine and are not
// checked.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// True when `text` starts with a decimal number, a space and one of the bench's units.
bool StartsWithFigure(const std::string& text) {
    std::size_t i = 0;
    auto digits = [&] {
        std::size_t from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        return i > from;
    };
    if (!digits() || i >= text.size() || text[i++] != '.' || !digits()) return false;
    const std::string rest = text.substr(i);
    for (const char* unit : {" ms", " MB", " game s"})
        if (rest.rfind(unit, 0) == 0) return true;
    return false;
}

// Runs the bench with `args` in the current folder; its standard output, and the exit code.
std::string RunBench(const std::string& args, int& code) {
    std::string cmd = std::string("'") + BRAMBLE_EXE + "' --bench " + args + " 2>/dev/null";
    std::string out;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return out;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    int status = pclose(pipe);
    code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

TEST(BenchRun, PrintsOneLinePerFigureAndLeavesNoFolderBehind) {
    int code = -1;
    const std::string out = RunBench("--frames 30", code);
    ASSERT_EQ(code, 0) << out;
    // Each figure's line starts with its name, up to where its number begins.
    const std::vector<std::string> figures = {
        "bench start-up: ",
        "bench level load: ",
        "bench simulation: level 2-10, 30 frames, ",
        "bench frame: median ",
        "bench frame phase start of frame (input, headless audio): median ",
        "bench frame phase fixed steps: median ",
        "bench frame phase fixed steps, FixedUpdate hooks: median ",
        "bench frame phase fixed steps, physics and contacts: median ",
        "bench frame phase hooks (Start, Update, LateUpdate, OnGUI): median ",
        "bench frame phase tasks and delayed calls: median ",
        "bench frame phase tweens: median ",
        "bench frame phase draw list: median ",
        "bench frame phase interface: median ",
        "bench frame phase end of frame: median ",
        "bench next level load: ",
        "bench peak resident: ",
        "bench preference write: median ",
        "bench save: median ",
    };
    // Counts are whole numbers.
    const std::string objects = "bench level objects: ";
    std::istringstream lines(out);
    std::vector<std::string> seen;
    for (std::string line; std::getline(lines, line);) seen.push_back(line);
    for (const std::string& figure : figures) {
        int found = 0;
        for (const std::string& line : seen) {
            if (line.rfind(figure, 0) != 0) continue;
            ++found;
            EXPECT_TRUE(StartsWithFigure(line.substr(figure.size()))) << line;
        }
        EXPECT_EQ(found, 1) << figure << "\n" << out;
    }
    int objectLines = 0;
    for (const std::string& line : seen) {
        if (line.rfind(objects, 0) != 0) continue;
        ++objectLines;
        const std::string rest = line.substr(objects.size());
        EXPECT_TRUE(!rest.empty() && rest[0] >= '1' && rest[0] <= '9' &&
                    rest.find(" in the scene of level 2-10, ") != std::string::npos)
            << line;
    }
    EXPECT_EQ(objectLines, 1) << out;
    EXPECT_NE(out.find("game s per wall s"), std::string::npos) << out;
    for (const auto& entry : fs::directory_iterator(fs::current_path()))
        EXPECT_EQ(entry.path().filename().string().rfind("bramble-bench-", 0), std::string::npos)
            << entry.path();
}

}  // namespace
