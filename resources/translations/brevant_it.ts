<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT">
<context>
    <name>LiveUpdate</name>
    <message>
        <source>The update was refused: the %1 at %2 has no signature.</source>
        <translation>Aggiornamento rifiutato: %1 in %2 non ha la firma.</translation>
    </message>
    <message>
        <source>The update was refused: the signature of the %1 at %2 is not valid (%3).</source>
        <translation>Aggiornamento rifiutato: la firma di %1 in %2 non è valida (%3).</translation>
    </message>
    <message>
        <source>The update folder &quot;%1&quot; cannot be prepared.</source>
        <translation>Impossibile preparare la cartella di aggiornamento &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>The update folder &quot;%1&quot; cannot be emptied.</source>
        <translation>Impossibile svuotare la cartella di aggiornamento &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>The update folder &quot;%1&quot; cannot be created.</source>
        <translation>Impossibile creare la cartella di aggiornamento &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Checking version ...</source>
        <translation>Controllo della versione...</translation>
    </message>
    <message>
        <source>Site: %1</source>
        <translation>Sito: %1</translation>
    </message>
    <message>
        <source>Software is up-to-date!</source>
        <translation>Il programma è aggiornato.</translation>
    </message>
    <message>
        <source>Download filelist ...</source>
        <translation>Scaricamento dell&apos;elenco dei file...</translation>
    </message>
    <message>
        <source>The update was refused: no update site delivered the list of update files.</source>
        <translation>Aggiornamento rifiutato: nessun sito di aggiornamento ha fornito l&apos;elenco dei file.</translation>
    </message>
    <message>
        <source>file list</source>
        <translation>l&apos;elenco dei file</translation>
    </message>
    <message>
        <source>The update was refused: the file list names no usable archive (&quot;%1&quot;).</source>
        <translation>Aggiornamento rifiutato: l&apos;elenco dei file non indica un archivio utilizzabile (&quot;%1&quot;).</translation>
    </message>
    <message>
        <source>Download &quot;%1&quot; ...</source>
        <translation>Scaricamento di &quot;%1&quot;...</translation>
    </message>
    <message>
        <source>The update archive &quot;%1&quot; could not be downloaded from any update site.</source>
        <translation>Impossibile scaricare l&apos;archivio di aggiornamento &quot;%1&quot; da qualsiasi sito.</translation>
    </message>
    <message>
        <source>The update archive &quot;%1&quot; cannot be read: %2</source>
        <translation>Impossibile leggere l&apos;archivio di aggiornamento &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>archive</source>
        <translation>l&apos;archivio</translation>
    </message>
    <message>
        <source>Process %1 of %2 &quot;%3&quot; ...</source>
        <translation>Elaborazione %1 di %2 &quot;%3&quot;...</translation>
    </message>
    <message>
        <source>The file list cannot be saved in &quot;%1&quot;: %2</source>
        <translation>Impossibile salvare l&apos;elenco dei file in &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>Download Complete!</source>
        <translation>Scaricamento completato.</translation>
    </message>
    <message>
        <source>The update archive cannot be read.</source>
        <translation>Impossibile leggere l&apos;archivio di aggiornamento.</translation>
    </message>
    <message>
        <source>The update archive cannot be opened: %1</source>
        <translation>Impossibile aprire l&apos;archivio di aggiornamento: %1</translation>
    </message>
    <message>
        <source>The update archive holds an entry outside its folder: &quot;%1&quot;</source>
        <translation>L&apos;archivio di aggiornamento contiene una voce fuori dalla sua cartella: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>The update archive holds a link or special file: &quot;%1&quot;</source>
        <translation>L&apos;archivio di aggiornamento contiene un collegamento o un file speciale: &quot;%1&quot;</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; cannot be created.</source>
        <translation>Impossibile creare la cartella &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>The update archive entry &quot;%1&quot; cannot be read: %2</source>
        <translation>Impossibile leggere la voce &quot;%1&quot; dell&apos;archivio di aggiornamento: %2</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; cannot be written: %2</source>
        <translation>Impossibile scrivere il file &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>The update archive entry &quot;%1&quot; is damaged.</source>
        <translation>La voce &quot;%1&quot; dell&apos;archivio di aggiornamento è danneggiata.</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is not a valid integer value</source>
        <translation>&apos;%1&apos; non è un numero intero valido</translation>
    </message>
    <message>
        <source>The updater &quot;%1&quot; is missing, so the update cannot be installed.</source>
        <translation>Manca il programma di aggiornamento &quot;%1&quot;: l&apos;aggiornamento non può essere installato.</translation>
    </message>
    <message>
        <source>The updater &quot;%1&quot; could not be started.</source>
        <translation>Impossibile avviare il programma di aggiornamento &quot;%1&quot;.</translation>
    </message>
    <message>
        <source>Brevant %1 is available. Install it with the system&apos;s package manager (for example: sudo apt upgrade).</source>
        <translation>È disponibile Brevant %1. Installalo con il gestore dei pacchetti del sistema (per esempio: sudo apt upgrade).</translation>
    </message>
</context>
<context>
    <name>RunEndNotice</name>
    <message>
        <source>The catalogue was not generated</source>
        <translation>Il catalogo non è stato creato</translation>
    </message>
    <message>
        <source>The generation run failed; the catalogue was left as it was.</source>
        <translation>La creazione non è riuscita; il catalogo è rimasto com&apos;era.</translation>
    </message>
    <message>
        <source>The catalogue was generated with an error</source>
        <translation>Il catalogo è stato creato con un errore</translation>
    </message>
    <message>
        <source>The window shows the error.</source>
        <translation>L&apos;errore è descritto nella finestra.</translation>
    </message>
    <message>
        <source>The catalogue is ready</source>
        <translation>Il catalogo è pronto</translation>
    </message>
</context>
<context>
    <name>brevant::CatalogueDatabase</name>
    <message>
        <source>A change to the catalogue failed (the database says: %1). The run goes on without it; look at the catalogue when it has ended.</source>
        <translation>Una modifica al catalogo non è riuscita (il database dice: %1). La creazione continua senza; controlla il catalogo quando è finita.</translation>
    </message>
    <message>
        <source>The catalogue could not be prepared (the database says: %1). The program closes now. Start it again and run with &quot;Start New Database&quot;, or check that the catalogue&apos;s folder can be written.</source>
        <translation>Impossibile preparare il catalogo (il database dice: %1). Il programma ora si chiude. Riavvialo e crea il catalogo con &quot;Crea un nuovo catalogo&quot;, oppure controlla che nella cartella del catalogo si possa scrivere.</translation>
    </message>
</context>
<context>
    <name>brevant::CatalogueView</name>
    <message>
        <source>Metal: %1</source>
        <translation>Metallo: %1</translation>
    </message>
    <message>
        <source>Price %1: %2</source>
        <translation>Prezzo %1: %2</translation>
    </message>
    <message>
        <source>Cost: %1</source>
        <translation>Costo: %1</translation>
    </message>
    <message>
        <source>(cannot be read)</source>
        <translation>(illeggibile)</translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>no picture</source>
        <translation>nessuna immagine</translation>
    </message>
    <message>
        <source>Inside the catalogue - %1</source>
        <translation>Dentro il catalogo - %1</translation>
    </message>
    <message>
        <source>Family</source>
        <translation>Famiglia</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Gruppo</translation>
    </message>
    <message>
        <source>Subgroup</source>
        <translation>Sottogruppo</translation>
    </message>
    <message>
        <source>Models</source>
        <translation>Articoli</translation>
    </message>
    <message>
        <source>&amp;Models</source>
        <translation>&amp;Articoli</translation>
    </message>
    <message>
        <source>&amp;General settings</source>
        <translation>Impostazioni &amp;generali</translation>
    </message>
    <message>
        <source>&amp;Splash screens</source>
        <translation>&amp;Schermate iniziali</translation>
    </message>
    <message>
        <source>%1
%2 models in %3 categories, as the catalogue stores them.</source>
        <translation>%1
%2 articoli in %3 categorie, come li conserva il catalogo.</translation>
    </message>
    <message>
        <source>The catalogue holds no general settings.</source>
        <translation>Il catalogo non contiene impostazioni generali.</translation>
    </message>
    <message>
        <source>Home page: %1</source>
        <translation>Sito web: %1</translation>
    </message>
    <message>
        <source>Currency: %1</source>
        <translation>Valuta: %1</translation>
    </message>
    <message>
        <source>Version: %1.%2</source>
        <translation>Versione: %1.%2</translation>
    </message>
    <message>
        <source>Logo: %1</source>
        <translation>Logo: %1</translation>
    </message>
    <message>
        <source>none</source>
        <translation>nessuno</translation>
    </message>
    <message>
        <source>no logo</source>
        <translation>nessun logo</translation>
    </message>
    <message>
        <source>not beside the catalogue</source>
        <translation>non presente accanto al catalogo</translation>
    </message>
    <message>
        <source>cannot be shown</source>
        <translation>non visualizzabile</translation>
    </message>
</context>
<context>
    <name>brevant::CategoryTreeView</name>
    <message>
        <source>&amp;Expand All</source>
        <translation>&amp;Espandi tutto</translation>
    </message>
    <message>
        <source>&amp;Collapse All</source>
        <translation>&amp;Comprimi tutto</translation>
    </message>
    <message>
        <source>Expand &amp;Item</source>
        <translation>Espandi &amp;voce</translation>
    </message>
    <message>
        <source>Collapse I&amp;tem</source>
        <translation>Comprimi v&amp;oce</translation>
    </message>
</context>
<context>
    <name>brevant::CsvModelLoader</name>
    <message>
        <source>Loading Data</source>
        <translation>Caricamento degli articoli</translation>
    </message>
    <message>
        <source>Row %1 (row %2 in a spreadsheet) has %3 fields instead of at least %4.</source>
        <translation>La riga %1 (riga %2 in un foglio di calcolo) ha %3 campi invece di almeno %4.</translation>
    </message>
    <message>
        <source>Row %1 (row %2 in a spreadsheet): the LCID &quot;%3&quot; is not a whole number.</source>
        <translation>Riga %1 (riga %2 in un foglio di calcolo): il codice lingua (LCID) &quot;%3&quot; non è un numero intero.</translation>
    </message>
    <message>
        <source>Incorrect CSV File</source>
        <translation>File CSV non corretto</translation>
    </message>
    <message>
        <source>The first line of the file must hold the column names, beginning with MODEL. The program closes now: correct the file, or choose another, and start the program again.</source>
        <translation>La prima riga del file deve contenere i nomi delle colonne, a partire da MODEL. Il programma ora si chiude: correggi il file, o scegline un altro, e avvia di nuovo il programma.</translation>
    </message>
    <message>
        <source>Row %1 (row %2 in a spreadsheet): the field %3 must have a value.</source>
        <translation>Riga %1 (riga %2 in un foglio di calcolo): il campo %3 deve avere un valore.</translation>
    </message>
    <message>
        <source>The load stopped at this row. Mend the row in the file (Validate, on the page of a CSV file, lists every row to mend) and load it again.</source>
        <translation>Il caricamento si è fermato a questa riga. Correggi la riga nel file (il pulsante Verifica, nella pagina di un file CSV, elenca tutte le righe da correggere) e caricalo di nuovo.</translation>
    </message>
    <message>
        <source>Row %1 (row %2 in a spreadsheet) has no model code (column MODEL).</source>
        <translation>La riga %1 (riga %2 in un foglio di calcolo) non ha il codice articolo (colonna MODEL).</translation>
    </message>
    <message>
        <source>Row %1 (row %2 in a spreadsheet) has no metal code (the first word of DESCRIPTION_SPEC).</source>
        <translation>La riga %1 (riga %2 in un foglio di calcolo) non ha il codice metallo (la prima parola di DESCRIPTION_SPEC).</translation>
    </message>
</context>
<context>
    <name>brevant::CsvProblemsDialog</name>
    <message>
        <source>&amp;Copy</source>
        <translation>Co&amp;pia</translation>
    </message>
    <message>
        <source>&amp;Save as CSV...</source>
        <translation>&amp;Salva come CSV...</translation>
    </message>
    <message>
        <source>The first %1 of %2 problems</source>
        <translation>I primi %1 di %2 problemi</translation>
    </message>
    <message>
        <source>1 problem</source>
        <translation>1 problema</translation>
    </message>
    <message>
        <source>%1 problems</source>
        <translation>%1 problemi</translation>
    </message>
    <message>
        <source>Problems in the CSV file</source>
        <translation>Problemi nel file CSV</translation>
    </message>
    <message>
        <source>Problems of the file</source>
        <translation>Problemi del file</translation>
    </message>
    <message>
        <source>Error: the load stops at this row</source>
        <translation>Errore: il caricamento si ferma a questa riga</translation>
    </message>
    <message>
        <source>Warning: this row still loads</source>
        <translation>Avviso: questa riga viene caricata comunque</translation>
    </message>
    <message>
        <source>Rows are numbered as a spreadsheet shows the file, the header being row 1; in brackets, the data row as the message above counts it.</source>
        <translation>Le righe sono numerate come le mostra un foglio di calcolo, con l&apos;intestazione alla riga 1; tra parentesi, la riga di dati come la conta il messaggio qui sopra.</translation>
    </message>
    <message>
        <source>Every row listed is a warning: these rows will still load. Check them and mend the file where the values are wrong.</source>
        <translation>Tutte le righe elencate sono avvisi: verranno caricate comunque. Controllale e correggi il file dove i valori sono sbagliati.</translation>
    </message>
    <message>
        <source>Rows marked as warnings will still load; the rows marked as errors stop the load. Mend the errors in the file and validate it again.</source>
        <translation>Le righe segnate come avvisi verranno caricate comunque; quelle segnate come errori fermano il caricamento. Correggi gli errori nel file e verificalo di nuovo.</translation>
    </message>
    <message>
        <source>%1 (header)</source>
        <translation>%1 (intestazione)</translation>
    </message>
    <message>
        <source>%1 (data row %2)</source>
        <translation>%1 (riga di dati %2)</translation>
    </message>
    <message>
        <source>The list of problems could not be saved as &quot;%1&quot; (the system says: %2). Choose another folder or name and save it again.</source>
        <translation>Impossibile salvare l&apos;elenco dei problemi come &quot;%1&quot; (il sistema dice: %2). Scegli un&apos;altra cartella o un altro nome e salvalo di nuovo.</translation>
    </message>
    <message>
        <source>%1 - problems.csv</source>
        <translation>%1 - problemi.csv</translation>
    </message>
</context>
<context>
    <name>brevant::CsvRowProblems</name>
    <message>
        <source>The first line does not contain MODEL: the loader refuses the whole file</source>
        <translation>La prima riga non contiene MODEL: il file non viene caricato</translation>
    </message>
    <message>
        <source>%1 columns instead of %2; the loader needs at least %3 and stops at this row</source>
        <translation>%1 colonne invece di %2; ne servono almeno %3 e il caricamento si ferma a questa riga</translation>
    </message>
    <message>
        <source>No model code: the loader stops at this row</source>
        <translation>Manca il codice articolo: il caricamento si ferma a questa riga</translation>
    </message>
    <message>
        <source>The LCID is not a whole number: the loader stops at this row</source>
        <translation>Il codice lingua (LCID) non è un numero intero: il caricamento si ferma a questa riga</translation>
    </message>
    <message>
        <source>No metal code: the loader stops at this row</source>
        <translation>Manca il codice metallo: il caricamento si ferma a questa riga</translation>
    </message>
    <message>
        <source>%1 columns instead of %2; the row still loads, with empty values from this column on</source>
        <translation>%1 colonne invece di %2; la riga viene caricata comunque, con valori vuoti da questa colonna in poi</translation>
    </message>
    <message>
        <source>%1 columns instead of %2; the row still loads, but a separator inside a text without quotes may have moved its values: check them</source>
        <translation>%1 colonne invece di %2; la riga viene caricata comunque, ma un separatore dentro un testo senza virgolette può averne spostato i valori: controllali</translation>
    </message>
    <message>
        <source>Row</source>
        <translation>Riga</translation>
    </message>
    <message>
        <source>Column</source>
        <translation>Colonna</translation>
    </message>
    <message>
        <source>Reason</source>
        <translation>Motivo</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Valore</translation>
    </message>
</context>
<context>
    <name>brevant::CsvValidation</name>
    <message>
        <source>File &quot;%1&quot; not exists</source>
        <translation>Il file &quot;%1&quot; non esiste</translation>
    </message>
    <message>
        <source>No data in file</source>
        <translation>Il file non contiene dati</translation>
    </message>
    <message>
        <source>%1 columns instead of %2 on row %3</source>
        <translation>%1 colonne invece di %2 alla riga %3</translation>
    </message>
    <message>
        <source>Correct CSV file</source>
        <translation>Il file CSV è corretto</translation>
    </message>
    <message>
        <source>Not correct CSV file:<byte value="xd"/>
%1</source>
        <translation>Il file CSV non è corretto:<byte value="xd"/>
%1</translation>
    </message>
</context>
<context>
    <name>brevant::DeployPage</name>
    <message>
        <source>&amp;Look inside the catalogue...</source>
        <translation>Guarda &amp;dentro il catalogo...</translation>
    </message>
    <message>
        <source>The catalogue &quot;%1&quot; cannot be shown (the database says: %2). Check that the file is there and can be read; a run with &quot;Start New Database&quot; writes a new one.</source>
        <translation>Impossibile mostrare il catalogo &quot;%1&quot; (il database dice: %2). Controlla che il file ci sia e si possa leggere; creando il catalogo con &quot;Crea un nuovo catalogo&quot; se ne scrive uno nuovo.</translation>
    </message>
    <message>
        <source>No new catalogue was created: the run did not start, because an option is missing or wrong.</source>
        <translation>Nessun nuovo catalogo è stato creato: la creazione non è partita perché un&apos;opzione manca o è errata.</translation>
    </message>
    <message>
        <source>No new catalogue was created: Cancel was chosen when asked whether to overwrite the catalogue.</source>
        <translation>Nessun nuovo catalogo è stato creato: alla domanda se sovrascrivere il catalogo è stato scelto Annulla.</translation>
    </message>
    <message>
        <source>No new catalogue was created: the run was cancelled.</source>
        <translation>Nessun nuovo catalogo è stato creato: la creazione è stata annullata.</translation>
    </message>
    <message>
        <source>No new catalogue was created: the run was stopped.</source>
        <translation>Nessun nuovo catalogo è stato creato: la creazione è stata interrotta.</translation>
    </message>
    <message>
        <source>No new catalogue was created: the run ended with an error.</source>
        <translation>Nessun nuovo catalogo è stato creato: la creazione si è interrotta per un errore.</translation>
    </message>
    <message>
        <source>There is no catalogue in &quot;%1&quot; yet.</source>
        <translation>In &quot;%1&quot; non c&apos;è ancora nessun catalogo.</translation>
    </message>
    <message>
        <source>The catalogue in &quot;%1&quot; is still the one written on %2 at %3.</source>
        <translation>Il catalogo in &quot;%1&quot; è ancora quello creato %2 alle %3.</translation>
    </message>
</context>
<context>
    <name>brevant::FileDialog</name>
    <message>
        <source>CSV files (*.csv)|*.csv|All files (*.*)|*.*</source>
        <translation>File CSV (*.csv)|*.csv|Tutti i file (*.*)|*.*</translation>
    </message>
    <message>
        <source>JPG files (*.jpg)|*.jpg|PNG files (*.png)|*.png|All files (*.*)|*.*</source>
        <translation>Immagini JPG (*.jpg)|*.jpg|Immagini PNG (*.png)|*.png|Tutti i file (*.*)|*.*</translation>
    </message>
    <message>
        <source>JPG files (*.jpg)|*.jpg|All files (*.*)|*.*</source>
        <translation>Immagini JPG (*.jpg)|*.jpg|Tutti i file (*.*)|*.*</translation>
    </message>
    <message>
        <source>CSV and spreadsheet files (*.csv *.txt *.xlsx *.xls *.ods)|*.csv;*.txt;*.xlsx;*.xls;*.ods|CSV files (*.csv)|*.csv|All files (*.*)|*.*</source>
        <translation>File CSV e fogli di calcolo (*.csv *.txt *.xlsx *.xls *.ods)|*.csv;*.txt;*.xlsx;*.xls;*.ods|File CSV (*.csv)|*.csv|Tutti i file (*.*)|*.*</translation>
    </message>
</context>
<context>
    <name>brevant::GeneralSettings</name>
    <message>
        <source>The logo &quot;%1&quot; could not be opened (the system says: %2). Check the file in &quot;Logo Image&quot;, then run again.</source>
        <translation>Impossibile aprire il logo &quot;%1&quot; (il sistema dice: %2). Controlla il file in &quot;Immagine del logo&quot;, poi crea di nuovo il catalogo.</translation>
    </message>
    <message>
        <source>The logo &quot;%1&quot; could not be read (the system says: %2). Check the file in &quot;Logo Image&quot;, then run again.</source>
        <translation>Impossibile leggere il logo &quot;%1&quot; (il sistema dice: %2). Controlla il file in &quot;Immagine del logo&quot;, poi crea di nuovo il catalogo.</translation>
    </message>
</context>
<context>
    <name>brevant::GenerationRun</name>
    <message>
        <source>Family, group, subgroup reindex</source>
        <translation>Riordino di famiglie, gruppi e sottogruppi</translation>
    </message>
    <message>
        <source>Database reindex</source>
        <translation>Riordino del catalogo</translation>
    </message>
    <message>
        <source>Barcode creation</source>
        <translation>Creazione dei codici a barre</translation>
    </message>
    <message>
        <source>Vacuum SQLite</source>
        <translation>Compattazione del catalogo</translation>
    </message>
    <message>
        <source>Logo updating</source>
        <translation>Aggiornamento del logo</translation>
    </message>
    <message>
        <source>Insert image path</source>
        <translation>Indica la cartella delle immagini</translation>
    </message>
    <message>
        <source>Insert animation path for Orvex Import</source>
        <translation>Indica la cartella delle animazioni per l&apos;importazione da Tavolux</translation>
    </message>
    <message>
        <source>Insert the Max Pixel Area</source>
        <translation>Indica l&apos;area massima in pixel</translation>
    </message>
    <message>
        <source>Insert your homepage into Logo Link field</source>
        <translation>Indica l&apos;indirizzo del tuo sito nel campo Sito web</translation>
    </message>
    <message>
        <source>Insert correctly the pixel number</source>
        <translation>Indica correttamente il numero di pixel</translation>
    </message>
    <message>
        <source>Generation stopped: the catalogue was left as it was</source>
        <translation>Creazione interrotta: il catalogo è rimasto com&apos;era</translation>
    </message>
    <message>
        <source>Generation failed: the catalogue was left as it was</source>
        <translation>Creazione non riuscita: il catalogo è rimasto com&apos;era</translation>
    </message>
    <message>
        <source>Check selected Family-Group-Subgroup...</source>
        <translation>Controllo di famiglie, gruppi e sottogruppi scelti...</translation>
    </message>
    <message>
        <source>Models import</source>
        <translation>Importazione degli articoli</translation>
    </message>
    <message>
        <source>Models counting</source>
        <translation>Conteggio degli articoli</translation>
    </message>
    <message>
        <source>Overwrite existing database?</source>
        <translation>Sovrascrivere il catalogo esistente?</translation>
    </message>
    <message>
        <source>Deleting SQLite models</source>
        <translation>Cancellazione degli articoli dal catalogo</translation>
    </message>
    <message>
        <source>Variants import</source>
        <translation>Importazione delle varianti</translation>
    </message>
    <message>
        <source>Generation cancelled: the catalogue was left as it was</source>
        <translation>Creazione annullata: il catalogo è rimasto com&apos;era</translation>
    </message>
    <message>
        <source>Yes: a new catalogue replaces it. No: the existing catalogue is updated, and stays the choice for later runs. Cancel: nothing is written.</source>
        <translation>Sì: un nuovo catalogo lo sostituisce. No: il catalogo esistente viene aggiornato, e questa scelta resta anche per le prossime creazioni. Annulla: non viene scritto nulla.</translation>
    </message>
    <message>
        <source>The picture folder &quot;%1&quot; could no longer be reached during the run. Nothing was published: the catalogue in &quot;%2&quot; was left as it was. Run again when the folder is back.</source>
        <translation>Durante la creazione la cartella delle immagini &quot;%1&quot; non è più stata raggiungibile. Non è stato pubblicato nulla: il catalogo in &quot;%2&quot; è rimasto com&apos;era. Crea di nuovo il catalogo quando la cartella sarà tornata disponibile.</translation>
    </message>
    <message>
        <source>The animation folder &quot;%1&quot; could no longer be reached during the run. Nothing was published: the catalogue in &quot;%2&quot; was left as it was. Run again when the folder is back.</source>
        <translation>Durante la creazione la cartella delle animazioni &quot;%1&quot; non è più stata raggiungibile. Non è stato pubblicato nulla: il catalogo in &quot;%2&quot; è rimasto com&apos;era. Crea di nuovo il catalogo quando la cartella sarà tornata disponibile.</translation>
    </message>
    <message>
        <source>Another run is writing the catalogue in &quot;%1&quot;. This run was not started; try again when the other one has finished.</source>
        <translation>Un&apos;altra creazione sta scrivendo il catalogo in &quot;%1&quot;. Questa creazione non è partita; riprova quando l&apos;altra sarà finita.</translation>
    </message>
    <message>
        <source>The catalogue &quot;%1&quot; cannot be written (the system says: %2). It was left as it was. Make the file and its folder writable for your user, then run again.</source>
        <translation>Impossibile scrivere il catalogo &quot;%1&quot; (il sistema dice: %2). Il catalogo è rimasto com&apos;era. Fai in modo che il tuo utente possa scrivere nel file e nella sua cartella, poi crea di nuovo il catalogo.</translation>
    </message>
    <message>
        <source>The catalogue in &quot;%1&quot; could not be written (the system says: %2). It was left as it was. Make room on its disk, or check that the folder can be written to, then run again.</source>
        <translation>Impossibile scrivere il catalogo in &quot;%1&quot; (il sistema dice: %2). Il catalogo è rimasto com&apos;era. Libera spazio sul disco, oppure controlla che nella cartella si possa scrivere, poi crea di nuovo il catalogo.</translation>
    </message>
    <message>
        <source>The run log &quot;%1&quot; could not be written (the system says: %2), so the run was ended: the catalogue in &quot;%3&quot; was left as it was. Make room on the disk of the run log, then run again.</source>
        <translation>Impossibile scrivere nel registro delle operazioni &quot;%1&quot; (il sistema dice: %2), quindi la creazione è stata interrotta: il catalogo in &quot;%3&quot; è rimasto com&apos;era. Libera spazio sul disco del registro, poi crea di nuovo il catalogo.</translation>
    </message>
    <message>
        <source>The catalogue could not be written (the database says: %1). The catalogue in &quot;%2&quot; was left as it was. Close any other program that uses it, then run again; if the message comes back, run with &quot;Start New Database&quot;.</source>
        <translation>Impossibile scrivere il catalogo (il database dice: %1). Il catalogo in &quot;%2&quot; è rimasto com&apos;era. Chiudi gli altri programmi che lo usano, poi crea di nuovo il catalogo; se il messaggio si ripete, crealo con &quot;Crea un nuovo catalogo&quot;.</translation>
    </message>
    <message>
        <source>The photo-catalogue database could not be read (it says: %1). The catalogue in &quot;%2&quot; was left as it was. Check that the database can be reached, then run again.</source>
        <translation>Impossibile leggere il database di Tavolux (dice: %1). Il catalogo in &quot;%2&quot; è rimasto com&apos;era. Controlla che il database sia raggiungibile, poi crea di nuovo il catalogo.</translation>
    </message>
    <message>
        <source>The splash screen &quot;%1&quot; could not replace the earlier one (the system says: %2). The new catalogue is in place; the earlier splash screen stays beside it. Check that the folder &quot;%3&quot; can be written to, then run again.</source>
        <translation>Impossibile sostituire la schermata iniziale &quot;%1&quot; (il sistema dice: %2). Il nuovo catalogo è al suo posto; accanto resta la schermata iniziale precedente. Controlla che nella cartella &quot;%3&quot; si possa scrivere, poi crea di nuovo il catalogo.</translation>
    </message>
    <message>
        <source>The new catalogue could not take the place of &quot;%1&quot; (the system says: %2). The catalogue in &quot;%3&quot; was left as it was; the run log names the finished copy that was kept. Check that nothing else holds the catalogue and that its folder can be written to, then run again.</source>
        <translation>Impossibile mettere il nuovo catalogo al posto di &quot;%1&quot; (il sistema dice: %2). Il catalogo in &quot;%3&quot; è rimasto com&apos;era; il registro delle operazioni indica dove è stata conservata la copia finita. Controlla che nessun altro programma usi il catalogo e che nella sua cartella si possa scrivere, poi crea di nuovo il catalogo.</translation>
    </message>
</context>
<context>
    <name>brevant::ImportSettings</name>
    <message>
        <source>Please specify a database: i.e. server_name:path_to_database</source>
        <translation>Indica il database, per esempio: nome_server:percorso_del_database</translation>
    </message>
    <message>
        <source>Please specify an username (default &apos;SYSDBA&apos;)</source>
        <translation>Indica il nome utente (di solito &apos;SYSDBA&apos;)</translation>
    </message>
    <message>
        <source>Please specify a password (default &apos;quiltfern&apos;)</source>
        <translation>Indica la password (di solito &apos;quiltfern&apos;)</translation>
    </message>
    <message>
        <source>Please specify a TVL CSV file path</source>
        <translation>Indica il file CSV di Tavolux</translation>
    </message>
    <message>
        <source>Please specify a CSV file path</source>
        <translation>Indica il file CSV</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is a folder: choose the file in it with the &quot;...&quot; button.</source>
        <translation>&quot;%1&quot; è una cartella: scegli il file al suo interno con il pulsante &quot;...&quot;.</translation>
    </message>
    <message>
        <source>There is no file &quot;%1&quot;: correct the path, or choose the file with the &quot;...&quot; button.</source>
        <translation>Il file &quot;%1&quot; non esiste: correggi il percorso, oppure scegli il file con il pulsante &quot;...&quot;.</translation>
    </message>
</context>
<context>
    <name>brevant::LanguageHint</name>
    <message>
        <source>No model is shown: none of the loaded models is in a ticked category. Tick the categories to publish in &quot;Category Selection&quot;.</source>
        <translation>Nessun articolo visualizzato: nessuno degli articoli caricati appartiene a una categoria spuntata. Spunta le categorie da pubblicare in &quot;Categorie&quot;.</translation>
    </message>
    <message>
        <source>no language</source>
        <translation>nessuna lingua</translation>
    </message>
    <message>
        <source>No model is shown: the ticked categories have no model in %1, the language chosen in &quot;Language&quot;. Models of the ticked categories by language: %2. Choose one of these in &quot;Language&quot;, or tick other categories.</source>
        <translation>Nessun articolo visualizzato: le categorie spuntate non hanno articoli in %1, la lingua scelta in &quot;Lingua&quot;. Articoli delle categorie spuntate per lingua: %2. Scegli una di queste lingue in &quot;Lingua&quot;, oppure spunta altre categorie.</translation>
    </message>
</context>
<context>
    <name>brevant::LinkPictures</name>
    <message>
        <source>Opens %1 in the web browser</source>
        <translation>Apre %1 nel browser</translation>
    </message>
    <message>
        <source>More on the web</source>
        <translation>Scopri di più sul web</translation>
    </message>
    <message>
        <source>Builds the catalogue database of the Quarzel tablet app</source>
        <translation>Crea il catalogo per l&apos;app Quarzel del tablet</translation>
    </message>
    <message>
        <source>Press Next to begin</source>
        <translation>Premi Avanti per iniziare</translation>
    </message>
    <message>
        <source>Click this picture to see the plug-ins on the web</source>
        <translation>Fai clic sull&apos;immagine per vedere i plug-in sul web</translation>
    </message>
    <message>
        <source>Send the catalogue through a cloud service</source>
        <translation>Invia il catalogo con un servizio cloud</translation>
    </message>
    <message>
        <source>Copy the catalogue with iTunes file sharing</source>
        <translation>Copia il catalogo con la condivisione file di iTunes</translation>
    </message>
    <message>
        <source>Copy the catalogue to an Android tablet</source>
        <translation>Copia il catalogo su un tablet Android</translation>
    </message>
</context>
<context>
    <name>brevant::MainWindow</name>
    <message>
        <source>The models were not loaded completely: the last load stopped before the end of the source. Load the source again before going on.</source>
        <translation>Gli articoli non sono stati caricati tutti: l&apos;ultimo caricamento si è fermato prima della fine. Caricali di nuovo prima di proseguire.</translation>
    </message>
    <message>
        <source>Welcome to Brevant data importer</source>
        <translation>Benvenuto in Brevant: importa gli articoli nel catalogo</translation>
    </message>
    <message>
        <source>Select the import method</source>
        <translation>Scegli da dove importare gli articoli</translation>
    </message>
    <message>
        <source>Filter data according to the selections on the right panel</source>
        <translation>Scegli a destra gli articoli da pubblicare</translation>
    </message>
    <message>
        <source>Database creation options</source>
        <translation>Opzioni per creare il catalogo</translation>
    </message>
    <message>
        <source>Choose the desired deploy option</source>
        <translation>Scegli come portare il catalogo sul tablet</translation>
    </message>
    <message>
        <source>A run is writing the catalogue. Stop it and close?</source>
        <translation>La creazione del catalogo è in corso. Interromperla e chiudere?</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Avanzamento</translation>
    </message>
    <message>
        <source>Brevant cannot start: its folder &quot;%1&quot; cannot be created (the system says: %2). Check that your user may write there, then start Brevant again.</source>
        <translation>Brevant non può partire: impossibile creare la sua cartella &quot;%1&quot; (il sistema dice: %2). Controlla che il tuo utente possa scrivere lì, poi avvia di nuovo Brevant.</translation>
    </message>
    <message>
        <source>Brevant cannot start: its run log &quot;%1&quot; cannot be opened (the system says: %2). Check that the folder &quot;%3&quot; can be written to and has room, then start Brevant again.</source>
        <translation>Brevant non può partire: impossibile aprire il suo registro delle operazioni &quot;%1&quot; (il sistema dice: %2). Controlla che nella cartella &quot;%3&quot; si possa scrivere e che ci sia spazio, poi avvia di nuovo Brevant.</translation>
    </message>
</context>
<context>
    <name>brevant::ModelFile</name>
    <message>
        <source>Check that the file is there and that it can be opened (another program may hold it), then try again.</source>
        <translation>Controlla che il file ci sia e che si possa aprire (potrebbe essere aperto in un altro programma), poi riprova.</translation>
    </message>
</context>
<context>
    <name>brevant::ModelGridModel</name>
    <message>
        <source>Model</source>
        <translation>Articolo</translation>
    </message>
    <message>
        <source>Met.</source>
        <translation>Metallo</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titolo</translation>
    </message>
    <message>
        <source>Colour</source>
        <translation>Colore</translation>
    </message>
    <message>
        <source>Mod. Descr.</source>
        <translation>Descr. articolo</translation>
    </message>
    <message>
        <source>M.U.</source>
        <translation>U.M.</translation>
    </message>
    <message>
        <source>Base Meas.</source>
        <translation>Misura base</translation>
    </message>
    <message>
        <source>Gross Weight</source>
        <translation>Peso lordo</translation>
    </message>
    <message>
        <source>Price 1</source>
        <translation>Prezzo 1</translation>
    </message>
    <message>
        <source>Price 2</source>
        <translation>Prezzo 2</translation>
    </message>
    <message>
        <source>Price 3</source>
        <translation>Prezzo 3</translation>
    </message>
    <message>
        <source>Currency</source>
        <translation>Valuta</translation>
    </message>
    <message>
        <source>C.U.</source>
        <translation>Unità di calcolo</translation>
    </message>
    <message>
        <source>Creation Date</source>
        <translation>Data creazione</translation>
    </message>
    <message>
        <source>Image Path</source>
        <translation>Percorso immagine</translation>
    </message>
    <message>
        <source>Met. Descr.</source>
        <translation>Descr. metallo</translation>
    </message>
    <message>
        <source>Family</source>
        <translation>Famiglia</translation>
    </message>
    <message>
        <source>Group</source>
        <translation>Gruppo</translation>
    </message>
    <message>
        <source>Subgroup</source>
        <translation>Sottogruppo</translation>
    </message>
    <message>
        <source>Attribute 1</source>
        <translation>Attributo 1</translation>
    </message>
    <message>
        <source>Attribute 2</source>
        <translation>Attributo 2</translation>
    </message>
    <message>
        <source>Family Descr.</source>
        <translation>Descr. famiglia</translation>
    </message>
    <message>
        <source>Group Descr.</source>
        <translation>Descr. gruppo</translation>
    </message>
    <message>
        <source>Subgroup Descr.</source>
        <translation>Descr. sottogruppo</translation>
    </message>
    <message>
        <source>Attribute 1 Descr.</source>
        <translation>Descr. attributo 1</translation>
    </message>
    <message>
        <source>Attribute 2 Descr.</source>
        <translation>Descr. attributo 2</translation>
    </message>
    <message>
        <source>Mask</source>
        <translation>Cornice</translation>
    </message>
    <message>
        <source>Mask Descr.</source>
        <translation>Descr. cornice</translation>
    </message>
    <message>
        <source>Pixel Width</source>
        <translation>Larghezza in pixel</translation>
    </message>
    <message>
        <source>Pixel Height</source>
        <translation>Altezza in pixel</translation>
    </message>
    <message>
        <source>Resolution</source>
        <translation>Risoluzione</translation>
    </message>
    <message>
        <source>Width</source>
        <translation>Larghezza</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Altezza</translation>
    </message>
    <message>
        <source>Itemsort</source>
        <translation>Ordine</translation>
    </message>
    <message>
        <source>File Path Video</source>
        <translation>Percorso video</translation>
    </message>
    <message>
        <source>Animation</source>
        <translation>Animazione</translation>
    </message>
    <message>
        <source>Barcode</source>
        <translation>Codice a barre</translation>
    </message>
</context>
<context>
    <name>brevant::OptionalDateEdit</name>
    <message>
        <source>Clear the date</source>
        <translation>Cancella la data</translation>
    </message>
    <message>
        <source>Clear the date &quot;%1&quot;</source>
        <translation>Cancella la data &quot;%1&quot;</translation>
    </message>
</context>
<context>
    <name>brevant::OptionsPage</name>
    <message>
        <source>Choose the picture folder</source>
        <translation>Scegli la cartella delle immagini</translation>
    </message>
    <message>
        <source>&amp;Image Path</source>
        <translation>Cartella i&amp;mmagini</translation>
    </message>
    <message>
        <source>Choose the animation folder</source>
        <translation>Scegli la cartella delle animazioni</translation>
    </message>
    <message>
        <source>&amp;Animation Path</source>
        <translation>Cartella anima&amp;zioni</translation>
    </message>
    <message>
        <source>Normal</source>
        <translation>Normale</translation>
    </message>
    <message>
        <source>Fine</source>
        <translation>Alta</translation>
    </message>
    <message>
        <source>Excellent</source>
        <translation>Massima</translation>
    </message>
    <message>
        <source>No Resample</source>
        <translation>Dimensioni originali</translation>
    </message>
    <message>
        <source>Image &amp;Quality</source>
        <translation>&amp;Qualità immagini</translation>
    </message>
    <message>
        <source>132 DPI iPad, iPad 2, iPad Mini</source>
        <translation>132 DPI: iPad, iPad 2, iPad Mini</translation>
    </message>
    <message>
        <source>264 DPI iPad Air, iPad Retina</source>
        <translation>264 DPI: iPad Air, iPad Retina</translation>
    </message>
    <message>
        <source>Device &amp;Resolution</source>
        <translation>&amp;Risoluzione del tablet</translation>
    </message>
    <message>
        <source>Choose the logo picture</source>
        <translation>Scegli l&apos;immagine del logo</translation>
    </message>
    <message>
        <source>&amp;Logo Image</source>
        <translation>Immagine del &amp;logo</translation>
    </message>
    <message>
        <source>https://www.example.com</source>
        <translation>https://www.esempio.it</translation>
    </message>
    <message>
        <source>Ho&amp;me Page</source>
        <translation>Sito &amp;web</translation>
    </message>
    <message>
        <source>Splash Screen Horizontal 768x1024</source>
        <translation>Schermata iniziale orizzontale 768x1024</translation>
    </message>
    <message>
        <source>Screen Vertical 768x1024</source>
        <translation>Schermata verticale 768x1024</translation>
    </message>
    <message>
        <source>Database</source>
        <translation>Catalogo</translation>
    </message>
    <message>
        <source>&amp;Start New Database</source>
        <translation>Crea un &amp;nuovo catalogo</translation>
    </message>
    <message>
        <source>&amp;Update Existing Database</source>
        <translation>Aggiorna il catalogo &amp;esistente</translation>
    </message>
    <message>
        <source>&amp;Delete Previous Data</source>
        <translation>Cancella i &amp;dati precedenti</translation>
    </message>
    <message>
        <source>Final &amp;Vacuum</source>
        <translation>&amp;Compatta il catalogo alla fine</translation>
    </message>
    <message>
        <source>No Image &amp;Placeholder</source>
        <translation>Immagine &amp;predefinita per gli articoli senza foto</translation>
    </message>
    <message>
        <source>The folder the models&apos; pictures are in: the picture names of the models are looked up below it.</source>
        <translation>La cartella delle foto degli articoli: le immagini indicate dagli articoli vengono cercate al suo interno.</translation>
    </message>
    <message>
        <source>The folder of the models&apos; animations, when they have any.</source>
        <translation>La cartella delle animazioni degli articoli, se ce ne sono.</translation>
    </message>
    <message>
        <source>1:1</source>
        <translation>Come sul tablet (1:1)</translation>
    </message>
    <message>
        <source>How large the pictures are stored in the catalogue. Normal, Fine and Excellent make large pictures smaller (about 0.5, 1 and 2 million pixels); 1:1 and No Resample keep every picture at its own size, which makes a larger catalogue.</source>
        <translation>Quanto sono grandi le foto nel catalogo. Normale, Alta e Massima rimpiccioliscono le foto grandi (circa 0,5, 1 e 2 milioni di pixel); Come sul tablet e Dimensioni originali lasciano ogni foto com'è, e il catalogo diventa più grande.</translation>
    </message>
    <message>
        <source>The screen of the tablet the catalogue is for; chosen with the quality 1:1.</source>
        <translation>Lo schermo del tablet a cui è destinato il catalogo; si sceglie con la qualità Come sul tablet.</translation>
    </message>
    <message>
        <source>The shop&apos;s logo, a JPG or PNG picture, shown by the catalogue app.</source>
        <translation>Il logo del negozio, un'immagine JPG o PNG, mostrato dall'app del catalogo.</translation>
    </message>
    <message>
        <source>The address of the shop&apos;s web site, which the catalogue app opens from the logo.</source>
        <translation>L'indirizzo del sito del negozio, che l'app del catalogo apre dal logo.</translation>
    </message>
    <message>
        <source>Makes a new catalogue, which replaces the existing one (you are asked first).</source>
        <translation>Crea un nuovo catalogo, che sostituisce quello esistente (prima viene chiesta conferma).</translation>
    </message>
    <message>
        <source>Keeps the existing catalogue: new models are added, models already in it are updated and keep their pictures.</source>
        <translation>Mantiene il catalogo esistente: gli articoli nuovi vengono aggiunti, quelli già presenti vengono aggiornati e mantengono le loro foto.</translation>
    </message>
    <message>
        <source>Empties the catalogue of its models before writing the selected ones.</source>
        <translation>Toglie tutti gli articoli dal catalogo prima di scrivere quelli scelti.</translation>
    </message>
    <message>
        <source>Makes the catalogue file as small as it can be at the end; the run takes a little longer.</source>
        <translation>Alla fine rende il file del catalogo il più piccolo possibile; la creazione richiede un po' più di tempo.</translation>
    </message>
    <message>
        <source>Models without a picture of their own get a plain picture of a ring in the catalogue, instead of none.</source>
        <translation>Gli articoli senza una foto propria ricevono nel catalogo una semplice immagine di un anello, invece di nessuna.</translation>
    </message>
</context>
<context>
    <name>brevant::PhotoCatalogueLoader</name>
    <message>
        <source>Connection to Orvex&apos; Interbase database</source>
        <translation>Collegamento al database di Tavolux</translation>
    </message>
    <message>
        <source>Could not connect to database
Please verify connection parameters</source>
        <translation>Impossibile collegarsi al database.
Controlla i dati di collegamento.</translation>
    </message>
    <message>
        <source>Loading Data</source>
        <translation>Caricamento degli articoli</translation>
    </message>
</context>
<context>
    <name>brevant::PriceCheckBoxes</name>
    <message>
        <source>Show Price 1</source>
        <translation>Prezzo 1</translation>
    </message>
    <message>
        <source>Show Price 2</source>
        <translation>Prezzo 2</translation>
    </message>
    <message>
        <source>Show Price 3</source>
        <translation>Prezzo 3</translation>
    </message>
    <message>
        <source>Cost</source>
        <translation>Costo</translation>
    </message>
</context>
<context>
    <name>brevant::RunCheck</name>
    <message>
        <source>under a minute</source>
        <translation>meno di un minuto</translation>
    </message>
    <message>
        <source>about %1 min</source>
        <translation>circa %1 min</translation>
    </message>
    <message>
        <source>about %1 h %2 min</source>
        <translation>circa %1 h %2 min</translation>
    </message>
    <message>
        <source>The disk of &quot;%1&quot; may not have room for this run: it needs about %2 and %3 is free.</source>
        <translation>Il disco di &quot;%1&quot; potrebbe non avere spazio per creare il catalogo: servono circa %2 e ne sono liberi %3.</translation>
    </message>
    <message>
        <source>Models: %1 to write, all new: &quot;Start New Database&quot; replaces the existing catalogue (the run asks first).</source>
        <translation>Articoli: %1 da scrivere, tutti nuovi: &quot;Crea un nuovo catalogo&quot; sostituisce il catalogo esistente (prima viene chiesta conferma).</translation>
    </message>
    <message>
        <source>Models: %1 to write, all new: &quot;Delete Previous Data&quot; empties the catalogue first.</source>
        <translation>Articoli: %1 da scrivere, tutti nuovi: &quot;Cancella i dati precedenti&quot; svuota prima il catalogo.</translation>
    </message>
    <message>
        <source>Models: %1 to write, but &quot;Update Existing Database&quot; finds no catalogue to update: the run will stop at the first model.</source>
        <translation>Articoli: %1 da scrivere, ma &quot;Aggiorna il catalogo esistente&quot; non trova un catalogo da aggiornare: la creazione si fermerà al primo articolo.</translation>
    </message>
    <message>
        <source>Models: %1 to write, all new: there is no catalogue yet.</source>
        <translation>Articoli: %1 da scrivere, tutti nuovi: non c&apos;è ancora un catalogo.</translation>
    </message>
    <message>
        <source>Models: %1 to write, %2 new, %3 already in the catalogue.</source>
        <translation>Articoli: %1 da scrivere, %2 nuovi, %3 già nel catalogo.</translation>
    </message>
    <message>
        <source>The existing catalogue could not be read (%1): the models not looked up are counted as new.</source>
        <translation>Impossibile leggere il catalogo esistente (%1): gli articoli non cercati sono contati come nuovi.</translation>
    </message>
    <message>
        <source>%1 models repeat the key of a model before them and only update it.</source>
        <translation>%1 articoli ripetono la chiave di un articolo precedente e si limitano ad aggiornarlo.</translation>
    </message>
    <message>
        <source>Pictures of the new models: %1 found, %2 missing, %3 only in another letter case, %4 in several letter cases (none of them used), %5 name no picture.</source>
        <translation>Immagini dei nuovi articoli: %1 trovate, %2 mancanti, %3 solo con maiuscole e minuscole diverse, %4 in più versioni di maiuscole e minuscole (nessuna usata), %5 non indicano un&apos;immagine.</translation>
    </message>
    <message>
        <source>Animations of the new models: %1, %2 of them missing.</source>
        <translation>Animazioni dei nuovi articoli: %1, di cui %2 mancanti.</translation>
    </message>
    <message>
        <source>%1 per picture, the average of %2 in the catalogue</source>
        <translation>%1 per immagine, la media di %2 nel catalogo</translation>
    </message>
    <message>
        <source>%1 per picture, a first estimate</source>
        <translation>%1 per immagine, una prima stima</translation>
    </message>
    <message>
        <source>about %1 (the new catalogue beside the old one, %2, and its copy for the final vacuum; %3)</source>
        <translation>circa %1 (il nuovo catalogo accanto al vecchio, %2, e la sua copia per la compattazione finale; %3)</translation>
    </message>
    <message>
        <source>about %1 (the new catalogue beside the old one until it takes its place; %2)</source>
        <translation>circa %1 (il nuovo catalogo accanto al vecchio finché non ne prende il posto; %2)</translation>
    </message>
    <message>
        <source>Room: %1 needed; the free space of &quot;%2&quot; is not known.</source>
        <translation>Spazio: servono %1; lo spazio libero di &quot;%2&quot; non è noto.</translation>
    </message>
    <message>
        <source>Not enough room: %1 needed, only %2 free on the disk of &quot;%3&quot;.</source>
        <translation>Spazio insufficiente: servono %1, solo %2 liberi sul disco di &quot;%3&quot;.</translation>
    </message>
    <message>
        <source>Room: %1 needed, %2 free on the disk of &quot;%3&quot;.</source>
        <translation>Spazio: servono %1, %2 liberi sul disco di &quot;%3&quot;.</translation>
    </message>
    <message>
        <source>Time: %1, from the last %2 runs on this computer.</source>
        <translation>Tempo: %1, in base alle ultime %2 creazioni su questo computer.</translation>
    </message>
    <message>
        <source>Time: %1, a first estimate (%2 models and %3 pictures a second); the runs on this computer will tell better.</source>
        <translation>Tempo: %1, una prima stima (%2 articoli e %3 immagini al secondo); le prossime creazioni su questo computer la renderanno più precisa.</translation>
    </message>
</context>
<context>
    <name>brevant::RunCheckPanel</name>
    <message>
        <source>Model</source>
        <translation>Articolo</translation>
    </message>
    <message>
        <source>Picture as named</source>
        <translation>Immagine come indicata</translation>
    </message>
    <message>
        <source>Files found</source>
        <translation>File trovati</translation>
    </message>
    <message>
        <source>%1 models</source>
        <translation>%1 articoli</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>Co&amp;pia</translation>
    </message>
    <message>
        <source>Before the run</source>
        <translation>Prima di creare il catalogo</translation>
    </message>
    <message>
        <source>Pictures of the new models:</source>
        <translation>Immagini dei nuovi articoli:</translation>
    </message>
    <message>
        <source>The options changed: checking again...</source>
        <translation>Le opzioni sono cambiate: nuovo controllo...</translation>
    </message>
    <message>
        <source>No model is selected: there is nothing to check before the run.</source>
        <translation>Nessun articolo selezionato: non c'è nulla da controllare prima della creazione.</translation>
    </message>
    <message>
        <source>Checking the selected models and their pictures...</source>
        <translation>Controllo degli articoli selezionati e delle loro immagini...</translation>
    </message>
    <message>
        <source>The check was stopped.</source>
        <translation>Il controllo è stato interrotto.</translation>
    </message>
    <message>
        <source>%1 found</source>
        <translation>%1 trovate</translation>
    </message>
    <message>
        <source>%1 missing</source>
        <translation>%1 mancanti</translation>
    </message>
    <message>
        <source>%1 only in another letter case</source>
        <translation>%1 solo con maiuscole e minuscole diverse</translation>
    </message>
    <message>
        <source>%1 in several letter cases</source>
        <translation>%1 in più versioni di maiuscole e minuscole</translation>
    </message>
    <message>
        <source>%1 new models name no picture.</source>
        <translation>%1 nuovi articoli non indicano un&apos;immagine.</translation>
    </message>
    <message>
        <source>The run stops cleanly if the disk fills up, leaving the catalogue as it was. Start the run anyway?</source>
        <translation>Se il disco si riempie, la creazione si ferma senza danni e lascia il catalogo com'era. Creare comunque il catalogo?</translation>
    </message>
    <message>
        <source>Pictures found</source>
        <translation>Immagini trovate</translation>
    </message>
    <message>
        <source>Pictures missing</source>
        <translation>Immagini mancanti</translation>
    </message>
    <message>
        <source>Pictures found only in another letter case</source>
        <translation>Immagini trovate solo con maiuscole e minuscole diverse</translation>
    </message>
    <message>
        <source>Pictures in several letter cases (none used)</source>
        <translation>Immagini in più versioni di maiuscole e minuscole (nessuna usata)</translation>
    </message>
    <message>
        <source>Progress of the check</source>
        <translation>Avanzamento del controllo</translation>
    </message>
</context>
<context>
    <name>brevant::RunReport</name>
    <message numerus="yes">
        <source> and %1 more</source>
        <translation>
            <numerusform> e %1 altra</numerusform>
            <numerusform> e altre %1</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 h %2 min</source>
        <translation>%1 h %2 min</translation>
    </message>
    <message>
        <source>%1 min %2 s</source>
        <translation>%1 min %2 s</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>%1, %2 and %3.</source>
        <translation>%1, %2 e %3.</translation>
    </message>
    <message numerus="yes">
        <source>%1 models inserted</source>
        <translation>
            <numerusform>%1 articolo inserito</numerusform>
            <numerusform>%1 articoli inseriti</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 updated</source>
        <translation>
            <numerusform>%1 aggiornato</numerusform>
            <numerusform>%1 aggiornati</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 skipped</source>
        <translation>
            <numerusform>%1 saltato</numerusform>
            <numerusform>%1 saltati</numerusform>
        </translation>
    </message>
    <message>
        <source>%1, %2, %3 and %4.</source>
        <translation>%1, %2, %3 e %4.</translation>
    </message>
    <message numerus="yes">
        <source>%1 pictures prepared</source>
        <translation>
            <numerusform>%1 immagine preparata</numerusform>
            <numerusform>%1 immagini preparate</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 reused from the previous catalogue</source>
        <translation>
            <numerusform>%1 riutilizzata dal catalogo precedente</numerusform>
            <numerusform>%1 riutilizzate dal catalogo precedente</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 missing</source>
        <translation>
            <numerusform>%1 mancante</numerusform>
            <numerusform>%1 mancanti</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 refused</source>
        <translation>
            <numerusform>%1 scartata</numerusform>
            <numerusform>%1 scartate</numerusform>
        </translation>
    </message>
    <message>
        <source>Pictures that could not be read: %1</source>
        <translation>Immagini che non si sono potute leggere: %1</translation>
    </message>
    <message>
        <source>%1 and %2.</source>
        <translation>%1 e %2.</translation>
    </message>
    <message numerus="yes">
        <source>%1 variants imported</source>
        <translation>
            <numerusform>%1 variante importata</numerusform>
            <numerusform>%1 varianti importate</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 lines of the variants refused</source>
        <translation>
            <numerusform>%1 riga delle varianti scartata</numerusform>
            <numerusform>%1 righe delle varianti scartate</numerusform>
        </translation>
    </message>
    <message>
        <source>The run took %1.</source>
        <translation>La creazione ha richiesto %1.</translation>
    </message>
    <message>
        <source>The catalogue was not replaced.</source>
        <translation>Il catalogo non è stato sostituito.</translation>
    </message>
    <message>
        <source>The catalogue &quot;%1&quot; takes %2 (%3 MB).</source>
        <translation>Il catalogo &quot;%1&quot; occupa %2 (%3 MB).</translation>
    </message>
    <message numerus="yes">
        <source>%1 bytes</source>
        <translation>
            <numerusform>%1 byte</numerusform>
            <numerusform>%1 byte</numerusform>
        </translation>
    </message>
    <message>
        <source>Model</source>
        <translation>Articolo</translation>
    </message>
    <message>
        <source>Picture</source>
        <translation>Immagine</translation>
    </message>
    <message>
        <source>Folder searched</source>
        <translation>Cartella in cui è stata cercata</translation>
    </message>
</context>
<context>
    <name>brevant::RunReportView</name>
    <message>
        <source>&amp;Show in its folder</source>
        <translation>&amp;Mostra nella sua cartella</translation>
    </message>
    <message>
        <source>Missing pictures</source>
        <translation>Immagini mancanti</translation>
    </message>
    <message>
        <source>Co&amp;py</source>
        <translation>Co&amp;pia</translation>
    </message>
    <message>
        <source>Copies the list, to paste it into a spreadsheet or an e-mail</source>
        <translation>Copia l&apos;elenco, da incollare in un foglio di calcolo o in un&apos;e-mail</translation>
    </message>
    <message>
        <source>All pictures that could not be read...</source>
        <translation>Tutte le immagini che non si sono potute leggere...</translation>
    </message>
    <message numerus="yes">
        <source>%1 pictures not found. Put each in the folder shown, or correct its path in the models file, then create the catalogue again:</source>
        <translation>
            <numerusform>%1 immagine non trovata. Mettila nella cartella indicata, oppure correggine il percorso nel file degli articoli, poi crea di nuovo il catalogo:</numerusform>
            <numerusform>%1 immagini non trovate. Metti ciascuna nella cartella indicata, oppure correggine il percorso nel file degli articoli, poi crea di nuovo il catalogo:</numerusform>
        </translation>
    </message>
    <message>
        <source>Pictures that could not be read</source>
        <translation>Immagini che non si sono potute leggere</translation>
    </message>
</context>
<context>
    <name>brevant::SelectionPage</name>
    <message>
        <source>Default Language</source>
        <translation>Lingua predefinita</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Opzioni</translation>
    </message>
    <message>
        <source>&amp;Language</source>
        <translation>&amp;Lingua</translation>
    </message>
    <message>
        <source>Show Price &amp;1</source>
        <translation>Prezzo &amp;1</translation>
    </message>
    <message>
        <source>Show Price &amp;2</source>
        <translation>Prezzo &amp;2</translation>
    </message>
    <message>
        <source>Show Price &amp;3</source>
        <translation>Prezzo &amp;3</translation>
    </message>
    <message>
        <source>C&amp;ost</source>
        <translation>C&amp;osto</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>Immagine</translation>
    </message>
    <message>
        <source>Models</source>
        <translation>Articoli</translation>
    </message>
    <message>
        <source>&amp;Category Selection</source>
        <translation>&amp;Categorie</translation>
    </message>
    <message>
        <source>Picture of the current model</source>
        <translation>Immagine dell&apos;articolo selezionato</translation>
    </message>
</context>
<context>
    <name>brevant::SourcePage</name>
    <message>
        <source>TVL - Tavolux DB Direct</source>
        <translation>TVL - Tavolux, collegamento diretto al database</translation>
    </message>
    <message>
        <source>TVL - Tavolux with CSV</source>
        <translation>TVL - Tavolux, file CSV esportato</translation>
    </message>
    <message>
        <source>CSV File</source>
        <translation>File CSV (formato generico)</translation>
    </message>
    <message>
        <source>&amp;Import type</source>
        <translation>&amp;Tipo di importazione</translation>
    </message>
    <message>
        <source>Creation Date F&amp;rom</source>
        <translation>Creati &amp;dal</translation>
    </message>
    <message>
        <source>Creation Date &amp;To</source>
        <translation>a&amp;l</translation>
    </message>
    <message>
        <source>For example: server:/path/database-file</source>
        <translation>Per esempio: server:/percorso/file-database</translation>
    </message>
    <message>
        <source>server:/path/database-file</source>
        <translation>server:/percorso/file-database</translation>
    </message>
    <message>
        <source>Default &apos;SYSDBA&apos;</source>
        <translation>Predefinito &apos;SYSDBA&apos;</translation>
    </message>
    <message>
        <source>Default &apos;quiltfern&apos;</source>
        <translation>Predefinita &apos;quiltfern&apos;</translation>
    </message>
    <message>
        <source>&amp;Database Path</source>
        <translation>&amp;Percorso del database</translation>
    </message>
    <message>
        <source>&amp;User Name</source>
        <translation>Nome &amp;utente</translation>
    </message>
    <message>
        <source>&amp;Password</source>
        <translation>Pass&amp;word</translation>
    </message>
    <message>
        <source>Default on &quot;C:\Program files\Tavolux 3\IO\models-export.csv&quot;</source>
        <translation>Di solito in &quot;C:\Program files\Tavolux 3\IO\models-export.csv&quot;</translation>
    </message>
    <message>
        <source>Choose the TVL CSV file</source>
        <translation>Scegli il file CSV di Tavolux</translation>
    </message>
    <message>
        <source>TVL CSV Fi&amp;le</source>
        <translation>File CS&amp;V TVL</translation>
    </message>
    <message>
        <source>Choose the CSV file</source>
        <translation>Scegli il file CSV</translation>
    </message>
    <message>
        <source>Choose the variants file</source>
        <translation>Scegli il file delle varianti</translation>
    </message>
    <message>
        <source>&amp;Validate</source>
        <translation>&amp;Verifica</translation>
    </message>
    <message>
        <source>CSV Fi&amp;le</source>
        <translation>File &amp;CSV</translation>
    </message>
    <message>
        <source>Va&amp;riants File</source>
        <translation>File delle va&amp;rianti</translation>
    </message>
    <message>
        <source>To create the CSV file from inside &quot;Tavolux&quot; go to &quot;Catalogues&quot;, &quot;Models&quot; and click on &quot;Data Export&quot;</source>
        <translation>Per creare il file CSV da &quot;Tavolux&quot; apri &quot;Cataloghi&quot;, &quot;Articoli&quot; e fai clic su &quot;Esporta dati&quot;</translation>
    </message>
    <message>
        <source>Cannot open &quot;%1&quot;: there is no such file.</source>
        <translation>Impossibile aprire &quot;%1&quot;: il file non esiste.</translation>
    </message>
    <message>
        <source>Creation date, from</source>
        <translation>Data di creazione, dal</translation>
    </message>
    <message>
        <source>Creation date, to</source>
        <translation>Data di creazione, fino al</translation>
    </message>
</context>
<context>
    <name>brevant::SplashScreens</name>
    <message>
        <source>The splash screen &quot;%1&quot; could not be written (the system says: %2). Check that the folder &quot;%3&quot; can be written to and has room, then run again.</source>
        <translation>Impossibile scrivere la schermata iniziale &quot;%1&quot; (il sistema dice: %2). Controlla che nella cartella &quot;%3&quot; si possa scrivere e che ci sia spazio, poi crea di nuovo il catalogo.</translation>
    </message>
    <message>
        <source>The splash screen picture &quot;%1&quot; could not be read (the system says: %2). Check that the file is there and can be opened, then run again.</source>
        <translation>Impossibile leggere l'immagine della schermata iniziale &quot;%1&quot; (il sistema dice: %2). Controlla che il file ci sia e si possa aprire, poi crea di nuovo il catalogo.</translation>
    </message>
    <message>
        <source>The picture library could not start, so no splash screen was made from &quot;%1&quot;. Start the program again; if it happens again, reinstall it.</source>
        <translation>La libreria delle immagini non è partita, quindi non è stata creata nessuna schermata iniziale da &quot;%1&quot;. Riavvia il programma; se succede di nuovo, reinstallalo.</translation>
    </message>
    <message>
        <source>No splash screen could be made from &quot;%1&quot; (the picture library says: %2). Save the picture again as a JPEG file, then run again.</source>
        <translation>Impossibile creare una schermata iniziale da &quot;%1&quot; (la libreria delle immagini dice: %2). Salva di nuovo l'immagine come file JPEG, poi crea di nuovo il catalogo.</translation>
    </message>
</context>
<context>
    <name>brevant::Spreadsheet</name>
    <message>
        <source>Cannot read &quot;%1&quot;: %2</source>
        <translation>Impossibile leggere &quot;%1&quot;: %2</translation>
    </message>
    <message>
        <source>the file is empty (0 bytes)</source>
        <translation>il file è vuoto (0 byte)</translation>
    </message>
    <message>
        <source>the file is a zip archive without a spreadsheet in it</source>
        <translation>il file è un archivio zip che non contiene un foglio di calcolo</translation>
    </message>
    <message>
        <source>in column %1 of row %2</source>
        <translation>nella colonna %1 della riga %2</translation>
    </message>
    <message>
        <source>in row %1</source>
        <translation>nella riga %1</translation>
    </message>
    <message>
        <source>the spreadsheet&apos;s content is missing</source>
        <translation>manca il contenuto del foglio di calcolo</translation>
    </message>
    <message>
        <source>the spreadsheet has no sheet</source>
        <translation>il file non contiene nessun foglio</translation>
    </message>
    <message>
        <source>the file is damaged or is not a spreadsheet this program reads (%1)</source>
        <translation>il file è danneggiato o non è un foglio di calcolo che questo programma sa leggere (%1)</translation>
    </message>
    <message>
        <source>the spreadsheet unpacks to more than %1 MB, more than any catalogue holds: the file is damaged or made to harm</source>
        <translation>decompresso, il foglio di calcolo supera %1 MB, più di qualsiasi catalogo: il file è danneggiato o fatto per nuocere</translation>
    </message>
    <message>
        <source>a single piece of its XML is larger than %1 MB, more than any cell holds: the file is damaged or made to harm</source>
        <translation>un singolo elemento del suo XML supera %1 MB, più di quanto possa contenere una cella: il file è danneggiato o fatto per nuocere</translation>
    </message>
    <message>
        <source>its XML nests elements more than %1 levels deep, more than any spreadsheet: the file is damaged or made to harm</source>
        <translation>il suo XML annida elementi per più di %1 livelli, più di qualsiasi foglio di calcolo: il file è danneggiato o fatto per nuocere</translation>
    </message>
    <message>
        <source>its XML declares a document type (&lt;!DOCTYPE&gt;), which spreadsheet programs never write and which may declare entities that expand without end: the file is damaged or made to harm</source>
        <translation>il suo XML dichiara un tipo di documento (&lt;!DOCTYPE&gt;), che i programmi di fogli di calcolo non scrivono mai e che può dichiarare entità che si espandono senza fine: il file è danneggiato o fatto per nuocere</translation>
    </message>
    <message>
        <source>its sheets claim more cells than any catalogue has: the file is damaged or made to harm</source>
        <translation>i suoi fogli dichiarano più celle di qualsiasi catalogo: il file è danneggiato o fatto per nuocere</translation>
    </message>
    <message>
        <source>the file is protected by a password: save it without one</source>
        <translation>il file è protetto da una password: salvalo senza password</translation>
    </message>
    <message>
        <source>the cell %1 lies beyond the limits of a sheet (%2 rows, %3 columns): the file is damaged</source>
        <translation>la cella %1 è oltre i limiti di un foglio (%2 righe, %3 colonne): il file è danneggiato</translation>
    </message>
    <message>
        <source>cell %1 comes after a cell to its right or below it</source>
        <translation>la cella %1 viene dopo una cella alla sua destra o più in basso</translation>
    </message>
    <message>
        <source>its OLE2 structure is broken</source>
        <translation>la sua struttura OLE2 è rovinata</translation>
    </message>
    <message>
        <source>an OLE2 file without a workbook</source>
        <translation>un file OLE2 senza cartella di lavoro</translation>
    </message>
    <message>
        <source>the workbook stream is broken</source>
        <translation>il flusso della cartella di lavoro è rovinato</translation>
    </message>
    <message>
        <source>the workbook has no sheet</source>
        <translation>la cartella di lavoro non ha nessun foglio</translation>
    </message>
    <message>
        <source>row number &quot;%1&quot;</source>
        <translation>numero di riga &quot;%1&quot;</translation>
    </message>
    <message>
        <source>cell name &quot;%1&quot;</source>
        <translation>nome di cella &quot;%1&quot;</translation>
    </message>
    <message>
        <source>a cell of row %1 names shared text %2, but the file has %3</source>
        <translation>una cella della riga %1 rimanda al testo condiviso %2, ma il file ne ha %3</translation>
    </message>
    <message>
        <source>the workbook is in Excel&apos;s binary format (.xlsb): save it as .xlsx</source>
        <translation>la cartella di lavoro è nel formato binario di Excel (.xlsb): salvala come .xlsx</translation>
    </message>
    <message>
        <source>the workbook is missing</source>
        <translation>manca la cartella di lavoro</translation>
    </message>
    <message>
        <source>the first sheet is missing</source>
        <translation>manca il primo foglio</translation>
    </message>
</context>
<context>
    <name>brevant::UpdateProgressWindow</name>
    <message>
        <source>Live Update</source>
        <translation>Aggiornamento</translation>
    </message>
</context>
<context>
    <name>brevant::UpdateRequestDialog</name>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Sì</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>Check on Startup</source>
        <translation>Controlla all&apos;avvio</translation>
    </message>
    <message>
        <source>Update Request ...</source>
        <translation>Aggiornamento disponibile</translation>
    </message>
    <message>
        <source>New update found</source>
        <translation>È disponibile un aggiornamento</translation>
    </message>
    <message>
        <source>Download and install this update?</source>
        <translation>Scaricare e installare l&apos;aggiornamento?</translation>
    </message>
    <message>
        <source>When checked will look for updates automatically</source>
        <translation>Se è spuntato, cerca gli aggiornamenti a ogni avvio</translation>
    </message>
</context>
<context>
    <name>brevant::Wizard</name>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Guida</translation>
    </message>
    <message>
        <source>&lt; &amp;Back</source>
        <translation>&lt; &amp;Indietro</translation>
    </message>
    <message>
        <source>&amp;Next &gt;</source>
        <translation>&amp;Avanti &gt;</translation>
    </message>
    <message>
        <source>&amp;Finish</source>
        <translation>&amp;Fine</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>Ann&amp;ulla</translation>
    </message>
</context>
</TS>
