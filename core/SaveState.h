#pragma once
// Whether the record an editor shows has been written yet: the next save inserts it (New) or updates
// the stored row (Stored). The consultation's visit record, the therapy page's prescription header and
// the formula editor of the knowledge base each keep one. It lives in memory only; nothing stores it.

enum class SaveState { New, Stored };
