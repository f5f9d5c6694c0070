#pragma once
// Ids the knowledge editors give new rows of the clinic file. An acupoint's id is at once its acu row,
// its dictionary entry (type 4) and its therapy item (ope.opeId); a plan or a therapy item takes an
// opeId too. Every new id is above all of them and above every item id a therapy row or a package
// ever named, so no new item ever takes an acupoint's id, nor a new acupoint an old item's.
#include <optional>

class TDMServer;

namespace KnowledgeIds {
// The next free id; nullopt when the read failed.
std::optional<int> nextOpeId(TDMServer &dm);
}
