/*
 * Defines the one hook that the header declares extern.
 */
#include "consultation/WorkListForm.h"

namespace WorkListForms {
Hook<Forms> forms("WorkListForms::forms");
}
