package org.nuv.app;

/** Stand-in for the soft keyboard's input connection. */
public class NUVInputConnection {
    public static native void nativeCommitText(String text, int newCursorPosition);
    public static native void nativeGenerateScancodeForUnichar(char c);
}
