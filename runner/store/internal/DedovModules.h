// The start and stop routines of the Dedov modules, called by the client start
// and shutdown in this order, and the per-frame store of changed statistics.
#pragma once

void DedovUserStats_Init();
void DedovUserStats_Shutdown();
void DedovUserStats_StoreIfNeeded();
void DedovRemoteStorage_Init();
void DedovRemoteStorage_Shutdown();
void DedovScreenshots_Init();
void DedovScreenshots_Shutdown();
void DedovFriends_Init();
void DedovFriends_Shutdown();
void DedovUGC_Init();
void DedovUGC_Shutdown();
