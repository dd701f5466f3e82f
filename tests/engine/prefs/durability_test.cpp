#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/prefs/preference_store.h"
#include "tests/support/temp_folder.h"

namespace engine {
namespace {

// A value is kept once its write returns, even if the process is killed at that very moment.
TEST(PreferenceDurability, WriteSurvivesSigkillRightAfterItReturns) {
    TempFolder folder;
    const auto file = folder / "preferences.db";
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(ready[0]);
        PreferenceStore store;
        const bool written = store.Open(file) && store.SetInt("TotalCoins", 1234) &&
                             store.SetFloat("Experience", 0.625f) && store.SetString("stage", "Hills0") &&
                             store.SetInt("TotalCoins", 1250);
        const char byte = written ? 'y' : 'n';
        if (write(ready[1], &byte, 1) != 1) _exit(2);
        for (;;) pause();  // never closes the store: the parent kills it here
    }

    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_EQ(byte, 'y') << "the child could not write";

    PreferenceStore store;
    ASSERT_TRUE(store.Open(file));
    EXPECT_EQ(store.GetInt("TotalCoins"), 1250);
    EXPECT_EQ(store.GetFloat("Experience"), 0.625f);
    EXPECT_EQ(store.GetString("stage"), "Hills0");
}

}  // namespace
}  // namespace engine
