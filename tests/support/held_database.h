#pragma once
// Another process's connection to a SQLite file, holding it with the statements it ran (a write
// lock, an exclusive lock) until released; closed, with its transaction rolled back, at the end.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

class HeldDatabase {
  public:
    HeldDatabase() = default;
    ~HeldDatabase() { Close(); }
    HeldDatabase(const HeldDatabase&) = delete;
    HeldDatabase& operator=(const HeldDatabase&) = delete;

    /// Opens `file` and runs `sql` on it.
    ::testing::AssertionResult Hold(const std::filesystem::path& file, const char* sql) {
        Close();
        if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK)
            return ::testing::AssertionFailure() << "cannot open " << file << ": " << sqlite3_errmsg(db_);
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            return ::testing::AssertionFailure() << sql << ": " << sqlite3_errmsg(db_);
        return ::testing::AssertionSuccess();
    }
    /// Commits what it holds and closes.
    void Release() {
        if (db_) sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        Close();
    }

    /// Closes, rolling back what it holds.
    void Close() {
        if (db_) sqlite3_close(db_);
        db_ = nullptr;
    }

  private:
    sqlite3* db_ = nullptr;
};
