// Stands first on the include path of widget-free code: every Qt Widgets header includes this one.
#error "Qt Widgets in widget-free code: move the widget part into the form beside this logic."
