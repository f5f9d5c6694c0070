#pragma once
// What a registration is for (his_reg.Tag): a consultation or a therapy visit. The numbers are stored
// and read by other desks, so they never change; a stored value is turned into a VisitKind where it is
// read and back where it is written.

enum class VisitKind { Consultation = 1, Therapy = 2 };

inline int stored(VisitKind k)
{
    return int(k);
}

inline VisitKind visitKindOf(int stored)
{
    return VisitKind(stored);
}
