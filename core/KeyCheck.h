#pragma once
// Whether the key of "数据/server.ini" is the one the clinic file was written with. A wrong key would
// show every telephone and address empty and store the empty fields back at the next edit, so the
// sign-in stops before anything is written.
//
// The clinic file keeps a check value: a fixed text enciphered under its key. A file without one (made
// before it existed) is judged by the enciphered values it and the knowledge file already hold: every
// one that is cipher text must decipher cleanly; then the file gets its check value.
#include <QString>
#include <QStringList>

class FieldCipher;
class TDMServer;

namespace KeyCheck {

inline const QString kMsgMismatch = QStringLiteral("数据密钥不符，请与服务商联系");
// The check value (or its table) is there but no cipher text: it says nothing about the key.
inline const QString kMsgDamaged = QStringLiteral("数据/tcm.mdb 中的数据密钥校验值已损坏，请与服务商联系");

// Empty when the key fits, or when there is nothing to judge it by (no key, no clinic file: the data
// module reports those itself; no check value and no enciphered value yet); kMsgMismatch when it does
// not fit; kMsgDamaged when the check value cannot be read as one. Writes only the check value of a file that has none, and only when its enciphered values
// decipher under the key.
QString verify(TDMServer &dm);

// The check value's text: only the right key deciphers the stored value to it.
inline const QString kProbe = QStringLiteral("VORN数据密钥");

// The statements that give a clinic file its check value under the cipher's key; the setup tool runs
// them on a new file. Nothing when the cipher has no key.
QStringList checkValueStatements(const FieldCipher &cipher);

}
