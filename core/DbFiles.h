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

// What keeps this user from using a database file as the data module must (read it, write it, and make
// and remove its log beside it), found from the files' modes without opening any of them. Root reads and
// writes whatever the mode says; to it a file that nobody may write counts as read-only all the same.
enum class Access {
    Usable,
    Missing,
    Folder,          // a folder where the file should be
    NotAFile,        // a device, a pipe and the like
    Unreadable,
    ReadOnly,
    FolderClosed,    // the folder holding it cannot be entered
    FolderReadOnly,  // nothing can be made beside the file
    ReadOnlyDisk,
};
struct AccessFault {
    Access what = Access::Usable;
    QString file;  // what is at fault: the database, a file SQLite keeps beside it, or their folder
};
AccessFault access(const QString &path);

// Files SQLite keeps beside the database that an earlier run left with a mode this user cannot read or
// write (a run on a read-only database makes them so, and SQLite then refuses every write) get the
// database file's mode back, and its owner when running as root, as SQLite gives the files it makes.
// Nothing changes while the database file itself cannot be read and written.
void mendSideFiles(const QString &path);

// The file is there and readable but empty or without SQLite's header; read through SQLite's file layer,
// which neither locks nor waits.
bool notADatabase(const QString &path);

// What a local database file is, found once at start before any connection of the process opens it:
// its header read through SQLite's own file layer, then the first reads on a read-only connection that
// writes nothing, not even a journal beside it: the schema and the first page of every table and index.
// What it costs does not grow with the file; damage further in is found by the read that meets it, or by
// the check of the backup.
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
