// The fault plan of one kind of call, shared by the injecting tables of the
// test library: it numbers the calls, says which of them fail and counts the
// failures it caused.
#pragma once

struct FaultPlan {
    long calls = 0;  // calls made so far
    long only = -1;  // the call with exactly this number fails; -1: none
    long from = -1;  // every call with this number or more fails; -1: none
    long fired = 0;  // calls failed since the plan was last armed

    // Counts one call; true when that call is to fail.
    bool next()
    {
        long n = ++calls;
        bool fail = (only >= 0 && n == only) || (from >= 0 && n >= from);
        if (fail)
            ++fired;
        return fail;
    }
    // Only the nth call from now fails (1 = the next one); n <= 0: none.
    void fail_nth(long n)
    {
        from = -1;
        only = n <= 0 ? -1 : calls + n;
        fired = 0;
    }
    // The next n calls succeed and every one after them fails; n < 0: none.
    void fail_after(long n)
    {
        only = -1;
        from = n < 0 ? -1 : calls + n + 1;
        fired = 0;
    }
    // No call fails from now; fired keeps its count.
    void off()
    {
        only = -1;
        from = -1;
    }
};
