// Between a record and the fetch: a record that goes away tells the fetch,
// so that a waiting caller stops waiting and the fetch never frees it twice.
#pragma once

class fileinfoextraclass;

void forgetFetchRecord(const fileinfoextraclass *record);
