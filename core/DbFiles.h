#pragma once
// The database files of an installation, as the data module lays them out. Nothing but SQLite may open
// one while the program runs: closing any descriptor of a file drops every POSIX lock the process holds
// on it, SQLite's included, and another program would then take the write-ahead log from under it.
#include <QString>

namespace DbFiles {

// Whether path is (by device and inode, under whatever name it is reached) a database file of the
// installation at programDir, or one of the files SQLite keeps beside it (-wal, -shm, -journal). A
// file the user picks is asked this before anything opens it.
bool isDatabaseFile(const QString &programDir, const QString &path);

// What a local database file is, found once at start before any connection of the process opens it:
// its header read through SQLite's own file layer, then SQLite's quick check on a read-only connection
// that writes nothing, not even a journal beside it.
enum class State {
    Missing,  // no such file
    Sound,
    Damaged,  // empty, cut short, a header or page that is no SQLite database's
    Busy,     // another program holds it locked: not judged now
};
State inspect(const QString &path);

// Files found damaged, for every data module of the process (workers ask before opening one). A file
// found sound again at a later start is taken off.
void setDamaged(const QString &path, bool damaged);
bool isDamaged(const QString &path);

}
