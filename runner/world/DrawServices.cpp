/*
 * Defines the one shared table; its entries start out null.
 */
#include "world/DrawServices.h"

DrawServices g_DrawServices;
