#include "console_task.h"
