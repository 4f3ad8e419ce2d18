package org.nuv.app;

import java.util.ArrayList;
import java.util.List;

/** Test control surface: every callback the library makes is recorded here. */
public final class Calls {
    private static final List<String> log = new ArrayList<>();

    private Calls() {}

    public static synchronized void record(String call) { log.add(call); }
    public static synchronized String[] drain() {
        String[] all = log.toArray(new String[0]);
        log.clear();
        return all;
    }
    public static synchronized int count(String prefix) {
        int n = 0;
        for (String s : log) if (s.startsWith(prefix)) n++;
        return n;
    }
}
