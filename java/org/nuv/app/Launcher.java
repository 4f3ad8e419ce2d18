package org.nuv.app;

import java.util.Arrays;

/**
 * Starts an application the way an Android process does: load the native
 * library, let the three glue classes set up JNI, then run the
 * application's entry function on a Java thread of its own.
 *
 * Usage: Launcher LIBNUV APPLIB FUNCTION [ARGS...]
 */
public final class Launcher {
    private Launcher() {}

    public static void main(String[] args) throws InterruptedException {
        if (args.length < 3) {
            System.err.println("usage: Launcher LIBNUV APPLIB FUNCTION [ARGS...]");
            System.exit(2);
        }
        System.load(args[0]);
        NUVActivity.nativeSetupJNI();
        NUVAudioManager.nativeSetupJNI();
        NUVControllerManager.nativeSetupJNI();
        final String library = args[1];
        final String function = args[2];
        final String[] appArgs = Arrays.copyOfRange(args, 3, args.length);
        final int[] status = new int[1];
        Thread app = new Thread(() -> status[0] = NUVActivity.nativeRunMain(library, function, appArgs), "NUVThread");
        app.start();
        app.join();
        NUVActivity.nativeQuit();
        System.out.println(function + " returned " + status[0]);
        System.exit(status[0] == 0 ? 0 : 1);
    }
}
