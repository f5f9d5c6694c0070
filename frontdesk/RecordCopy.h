#pragma once
// Copying a stored visit into the consultation as the start of a new return visit, for the records'
// "生成新处方" and the comparison's "生成病历": today's open registration of the patient is taken over,
// or a return visit is registered in the episode; then the consultation loads the old visit and every
// loaded row becomes a new row of the new visit (the therapy prescription gets a header of its own).
// Nothing is registered when the old visit has nothing to copy, nor when the doctor keeps the
// consultation's unsaved work; the consultation takes the numbers only after the registration was stored.
#include <QString>

class Consultation;

namespace RecordCopy {

enum class Outcome {
    Copied,
    NothingToCopy,  // no record or no item: nothing registered
    RegisterFailed, // the registration could not be stored
    NumbersUsedUp,  // not registered: every number of the moment is taken
    LoadFailed,     // registered, but the consultation could not load the old visit
    Kept,           // the consultation's unsaved work was kept open: nothing registered or loaded
};

// episode: the episode to continue (empty: the source visit's own).
Outcome intoConsultation(Consultation &f, int patId, const QString &episode, const QString &source);

}
