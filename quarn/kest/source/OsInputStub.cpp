// Placeholder for the input half of the Os layer until the polling thread exists.
#include "Os.h"
#include "OsWindowData.h"

void StartInputPolling(OsWindowData *) {}
void StopInputPolling(OsWindowData *) {}
