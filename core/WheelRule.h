#pragma once
// The mouse wheel scrolls the page; it never changes a value the user did not pick. A combo box, spin box
// or date box steps under the wheel only while it has the keyboard because the user clicked into it or
// tabbed into it (or opened it as a grid's cell editor); one that the program or a page switch handed the
// keyboard passes the wheel on to what holds it (the page scrolls), as does one without the keyboard. One
// rule for every window of the program, installed on the application.
class QApplication;
class QWidget;

namespace WheelRule {
// Installs the rule once (a second call does nothing); boxes made earlier follow it as well.
void install(QApplication &app);
// Whether w is a box the rule looks after (a combo box or a spin box of any kind).
bool guards(const QWidget *w);
}
