#pragma once
// Codes of a registration row (his_reg): whether its consultation is done (clinicState; the record save
// sets it, the work list shows the badge for it) and what the visit is for (Tag). The numbers are stored
// and read by other desks, so they never change; a stored value is turned into its enum where it is read
// and back where it is written. A customer row (pat) keeps packageTag the same way.

enum class ClinicState { Open = 0, Done = 1 };
enum class VisitKind { Consultation = 1, Therapy = 2 };

inline int stored(ClinicState s) { return int(s); }
inline int stored(VisitKind k) { return int(k); }
inline ClinicState clinicStateOf(int stored) { return ClinicState(stored); }
inline VisitKind visitKindOf(int stored) { return VisitKind(stored); }

// The customer holds a package: a purchase awaiting payment or a paid package with uses left (every
// statement list that adds or removes one sets it from the packages held).
enum class PackageTag { None = 0, Held = 1 };
inline int stored(PackageTag t) { return int(t); }
inline PackageTag packageTagOf(int stored) { return PackageTag(stored); }
