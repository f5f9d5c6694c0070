#pragma once
// Small shared routines of the forms: the name check and the clearing of lists that own objects.
#include <QList>
#include <QPair>
#include <QString>

// True when txt holds one of the 36 characters that names may not contain.
bool ChkChr(const QString &txt);

// Frees the object of every entry that has one, then empties the list.
template <typename T>
void ClearLst(QList<T *> &lst)
{
    for (T *p : lst)
        delete p;
    lst.clear();
}

template <typename K, typename T>
void ClearLst(QList<QPair<K, T *>> &lst)
{
    for (auto &entry : lst)
        delete entry.second;
    lst.clear();
}
