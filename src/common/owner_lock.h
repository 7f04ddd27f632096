#pragma once

#include <filesystem>
#include <memory>
#include <string>

// A lock on a file that one program at a time holds, and that names its holder to the programs it
// keeps out: "vqn4, process 1234". The system lets go of it however the program ends, a kill or a
// crash included, so a holder that has gone never keeps it. Two OwnerLock objects of one program
// exclude each other too. One implementation per system: owner_lock_posix.cpp (flock on an open
// file description), owner_lock_windows.cpp (LockFileEx on a byte far past the holder's record,
// which stays readable).
class OwnerLock {
public:
    enum class Outcome {
        taken,
        held,   // by another program, or another OwnerLock of this one
        failed, // the file cannot be made, opened or locked
    };

    OwnerLock();
    ~OwnerLock(); // releases
    OwnerLock(const OwnerLock&) = delete;
    OwnerLock& operator=(const OwnerLock&) = delete;

    // Takes the lock of the file (made when missing) and writes this program's record into it.
    // When failed, *osError is the system's error number (errno, GetLastError()).
    Outcome take(const std::filesystem::path& file, int* osError);
    void release();
    bool isHeld() const;

private:
    class System;
    std::unique_ptr<System> system_;
};

// The record a holder writes: its program's name and its process number, a line each.
std::string ownerRecord(const std::string& programName, unsigned long processId);
// "NAME, process PID" from a record; empty when it is no record.
std::string holderFromRecord(const std::string& record);
// Who holds the lock of the file, as its holder wrote it; empty when that cannot be told.
std::string ownerLockHolder(const std::filesystem::path& file);
// This program's record.
std::string thisProgramRecord();
