// Lets date and time fields take a whole date typed over their selected text.
#pragma once

namespace platform {

// Lets a date or time field take a whole date typed over its selected text ("2014-01-01" after
// select-all): the typing starts in the field's first section instead of being refused. Installed
// once for the application; each main window asks for it.
void AcceptTypedDates();

} // namespace platform
