#pragma once
// Account passwords as stored in user.pwd: a salted PBKDF2-SHA256 hash behind a format marker,
//
//   $pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>
//
// Older rows hold the field-cipher text of the password instead (upper-case hex, never starting with
// "$"); such a row still signs in and is replaced by a hash at that sign-in. Sign-in, the password
// change and the staff accounts all go through here.
#include <QString>

class FieldCipher;

namespace PasswordHash {

// Iterations of a new hash.
inline constexpr int kIterations = 600000;

// A new hash of the password (its UTF-8 bytes) with a fresh random salt; empty only when the system
// gives no random bytes.
QString hash(const QString &password);

// True when stored carries our format marker (whether or not it is well formed).
bool isHash(const QString &stored);

// Does the typed password match the stored value? A hash is checked by recomputing it; a stored value
// of an older row (no marker) is compared with the field-cipher text of the password under cipher.
bool verify(const QString &password, const QString &stored, const FieldCipher &cipher);

// True when the stored value should be written anew after a successful sign-in: an older row's cipher
// text, or a hash of fewer iterations than new hashes get.
bool needsRehash(const QString &stored);

}
