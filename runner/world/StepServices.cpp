/*
 * Holds the shared service table, whose entries all start out null.
 */
#include "world/StepServices.h"

StepServices g_StepServices;
