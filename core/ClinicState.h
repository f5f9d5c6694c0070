#pragma once
// Whether a registration's consultation is done (his_reg.clinicState): the record save sets it, the work
// list shows the badge for it. The numbers are stored and read by other desks, so they never change; a
// stored value is turned into a ClinicState where it is read and back where it is written.

enum class ClinicState { Open = 0, Done = 1 };

inline int stored(ClinicState s)
{
    return int(s);
}

inline ClinicState clinicStateOf(int stored)
{
    return ClinicState(stored);
}
