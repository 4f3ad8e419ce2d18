package org.nuv.app;

/** Stand-in for the Java audio path: records what the library asks. */
public class NUVAudioManager {
    public static int[] outputDevices = new int[0];
    public static int[] inputDevices = new int[0];

    public static native int nativeSetupJNI();
    public static native void addAudioDevice(boolean isCapture, int deviceId);
    public static native void removeAudioDevice(boolean isCapture, int deviceId);

    public static int[] getAudioOutputDevices() { Calls.record("getAudioOutputDevices"); return outputDevices; }
    public static int[] getAudioInputDevices() { Calls.record("getAudioInputDevices"); return inputDevices; }
    public static int[] audioOpen(int sampleRate, int audioFormat, int desiredChannels, int desiredFrames, int deviceId) {
        Calls.record("audioOpen(" + sampleRate + "," + audioFormat + "," + desiredChannels + "," + desiredFrames + "," + deviceId + ")");
        return new int[] {sampleRate, audioFormat, desiredChannels, desiredFrames};
    }
    public static int[] captureOpen(int sampleRate, int audioFormat, int desiredChannels, int desiredFrames, int deviceId) {
        Calls.record("captureOpen(" + sampleRate + "," + audioFormat + "," + desiredChannels + "," + desiredFrames + "," + deviceId + ")");
        return new int[] {sampleRate, audioFormat, desiredChannels, desiredFrames};
    }
    public static void audioWriteByteBuffer(byte[] buffer) { Calls.record("audioWriteByteBuffer(" + buffer.length + ")"); }
    public static void audioWriteShortBuffer(short[] buffer) { Calls.record("audioWriteShortBuffer(" + buffer.length + ")"); }
    public static void audioWriteFloatBuffer(float[] buffer) { Calls.record("audioWriteFloatBuffer(" + buffer.length + ")"); }
    public static int captureReadByteBuffer(byte[] buffer, boolean blocking) { Calls.record("captureReadByteBuffer"); return buffer.length; }
    public static int captureReadShortBuffer(short[] buffer, boolean blocking) { Calls.record("captureReadShortBuffer"); return buffer.length; }
    public static int captureReadFloatBuffer(float[] buffer, boolean blocking) { Calls.record("captureReadFloatBuffer"); return buffer.length; }
    public static void audioClose() { Calls.record("audioClose"); }
    public static void captureClose() { Calls.record("captureClose"); }
    public static void audioSetThreadPriority(boolean isCapture, int deviceId) {
        Calls.record("audioSetThreadPriority(" + isCapture + "," + deviceId + ")");
    }
}
