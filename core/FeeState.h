#pragma once
// The fee state of a visit, its items, its card payments and a package row (feeState in the clinic
// file). The numbers are stored and read by other desks, so they never change; a stored value is
// turned into a FeeState where it is read and back where it is written.
#include <QString>

enum class FeeState { Refunded = -1, Unpaid = 0, Paid = 1 };

inline int stored(FeeState s)
{
    return int(s);
}

inline FeeState feeStateOf(int stored)
{
    return FeeState(stored);
}

inline QString storedText(FeeState s)
{
    return QString::number(stored(s));
}

// Whether a prescription's goods left the pharmacy (outState of its item rows): dispensed, or a
// therapy course's items finished. Stored like FeeState.
enum class OutState { Open = 0, Done = 1 };

inline int stored(OutState s)
{
    return int(s);
}

inline OutState outStateOf(int stored)
{
    return OutState(stored);
}

// A prescription row keeps the stored state as text (empty while the row is not stored); a paid or
// refunded row is settled and never changes.
inline bool settledText(const QString &text)
{
    return !text.isEmpty() && text != storedText(FeeState::Unpaid);
}
