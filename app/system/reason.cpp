/*
 * Lets a QString serve as an exception's message.
 */
#include "app/system/reason.h"

#include <QString>

// toStdString() encodes as UTF-8, so what() is UTF-8 whatever the locale.
Reason::Reason(const QString& text) : std::runtime_error(text.toStdString()) {}
