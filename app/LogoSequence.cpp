// LogoSequence: placeholder until the logo lands; shows nothing.
#include "app/LogoSequence.h"

LogoSequence::LogoSequence(Display*) {}
LogoSequence::~LogoSequence() = default;
void LogoSequence::fadeIn() {}
void LogoSequence::fadeOut() {}
