package org.nuv.test;

import java.util.ArrayList;
import java.util.List;

/** What a test asks of the VM itself. */
public final class Probe {
    private Probe() {}

    /** Names of the live threads, as the VM sees them. */
    public static String[] threadNames() {
        List<String> names = new ArrayList<>();
        for (Thread t : Thread.getAllStackTraces().keySet()) names.add(t.getName());
        return names.toArray(new String[0]);
    }

    /** Runs nativeRunMain on a fresh Java thread, as the glue does. */
    public static int runMainOnThread(String library, String function, String[] args) throws InterruptedException {
        final int[] result = new int[1];
        Thread t = new Thread(() -> result[0] = org.nuv.app.NUVActivity.nativeRunMain(library, function, args), "NUVThread");
        t.start();
        t.join();
        return result[0];
    }
}
