<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>brevant::RunReport</name>
    <message numerus="yes">
        <source>%1 models inserted</source>
        <translation>
            <numerusform>%1 model inserted</numerusform>
            <numerusform>%1 models inserted</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 updated</source>
        <translation>
            <numerusform>%1 updated</numerusform>
            <numerusform>%1 updated</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 skipped</source>
        <translation>
            <numerusform>%1 skipped</numerusform>
            <numerusform>%1 skipped</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 pictures prepared</source>
        <translation>
            <numerusform>%1 picture prepared</numerusform>
            <numerusform>%1 pictures prepared</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 reused from the previous catalogue</source>
        <translation>
            <numerusform>%1 reused from the previous catalogue</numerusform>
            <numerusform>%1 reused from the previous catalogue</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 missing</source>
        <translation>
            <numerusform>%1 missing</numerusform>
            <numerusform>%1 missing</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 refused</source>
        <translation>
            <numerusform>%1 refused</numerusform>
            <numerusform>%1 refused</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source> and %1 more</source>
        <translation>
            <numerusform> and %1 more</numerusform>
            <numerusform> and %1 more</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 variants imported</source>
        <translation>
            <numerusform>%1 variant imported</numerusform>
            <numerusform>%1 variants imported</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 lines of the variants refused</source>
        <translation>
            <numerusform>%1 line of the variants refused</numerusform>
            <numerusform>%1 lines of the variants refused</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 bytes</source>
        <translation>
            <numerusform>%1 byte</numerusform>
            <numerusform>%1 bytes</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>brevant::RunReportView</name>
    <message numerus="yes">
        <source>%1 pictures not found. Put each in the folder shown, or correct its path in the models file, then create the catalogue again:</source>
        <translation>
            <numerusform>%1 picture not found. Put it in the folder shown, or correct its path in the models file, then create the catalogue again:</numerusform>
            <numerusform>%1 pictures not found. Put each in the folder shown, or correct its path in the models file, then create the catalogue again:</numerusform>
        </translation>
    </message>
</context>
</TS>
