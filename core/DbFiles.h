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

}
