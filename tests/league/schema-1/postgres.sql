--
-- PostgreSQL database dump
--

\restrict COw55kN2yzw9A2jRqKaBLOHS6DbEhP1uQE92Iwr01PLafZrlKlQQCyDNfgveXl9

-- Dumped from database version 15.18 (Debian 15.18-0+deb12u1)
-- Dumped by pg_dump version 15.18 (Debian 15.18-0+deb12u1)

SET statement_timeout = 0;
SET lock_timeout = 0;
SET idle_in_transaction_session_timeout = 0;
SET client_encoding = 'UTF8';
SET standard_conforming_strings = on;
SELECT pg_catalog.set_config('search_path', '', false);
SET check_function_bodies = false;
SET xmloption = content;
SET client_min_messages = warning;
SET row_security = off;

SET default_tablespace = '';

SET default_table_access_method = heap;

--
-- Name: runs; Type: TABLE; Schema: public; Owner: -
--

CREATE TABLE public.runs (
    id bigint NOT NULL,
    recording_sha256 text NOT NULL,
    recording text NOT NULL,
    version text NOT NULL,
    initials text NOT NULL,
    claim_hash text NOT NULL,
    ticket text NOT NULL,
    address_hash text,
    ticket_ms bigint NOT NULL,
    submitted_ms bigint NOT NULL,
    status text NOT NULL,
    attempts integer DEFAULT 0 NOT NULL,
    lease_token text,
    lease_expires_ms bigint,
    reason text DEFAULT ''::text NOT NULL,
    course integer DEFAULT 0 NOT NULL,
    total_seconds integer DEFAULT 0 NOT NULL,
    forfeits integer DEFAULT 0 NOT NULL,
    speed_changed integer DEFAULT 0 NOT NULL,
    live integer DEFAULT 0 NOT NULL,
    emulated_ms bigint DEFAULT 0 NOT NULL,
    final_digest text DEFAULT ''::text NOT NULL,
    verifier_version text DEFAULT ''::text NOT NULL,
    result_json text DEFAULT ''::text NOT NULL,
    finished_ms bigint DEFAULT 0 NOT NULL
);


--
-- Name: runs_id_seq; Type: SEQUENCE; Schema: public; Owner: -
--

CREATE SEQUENCE public.runs_id_seq
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1;


--
-- Name: runs_id_seq; Type: SEQUENCE OWNED BY; Schema: public; Owner: -
--

ALTER SEQUENCE public.runs_id_seq OWNED BY public.runs.id;


--
-- Name: tickets; Type: TABLE; Schema: public; Owner: -
--

CREATE TABLE public.tickets (
    id text NOT NULL,
    clock_hundredths bigint NOT NULL,
    issued_ms bigint NOT NULL,
    proof_bits integer NOT NULL,
    used integer DEFAULT 0 NOT NULL
);


--
-- Name: verdicts; Type: TABLE; Schema: public; Owner: -
--

CREATE TABLE public.verdicts (
    run_id bigint NOT NULL,
    lease_token text NOT NULL,
    status text NOT NULL,
    written_ms bigint NOT NULL
);


--
-- Name: runs id; Type: DEFAULT; Schema: public; Owner: -
--

ALTER TABLE ONLY public.runs ALTER COLUMN id SET DEFAULT nextval('public.runs_id_seq'::regclass);


--
-- Data for Name: runs; Type: TABLE DATA; Schema: public; Owner: -
--

INSERT INTO public.runs VALUES (1, '1b8e86b437fb2f5d6e1cd26fed37fb63049107a69938d2693097bd683e58580b', '# quibroll 1.0.0
clock 08:00:00.01
at 15.000000000
key G
at 20.000000000
key 1
at 25.000000000
key Space
at 565.000000000
key Space
at 625.000000000
key Space
at 1165.000000000
key Space
at 1225.000000000
key Space
at 1765.000000000
key Space
at 1825.000000000
key Space
at 2365.000000000
key Space
at 2425.000000000
key Space
at 2965.000000000
key Space
at 3025.000000000
key Space
at 3655.000000000
key A
at 3656.000000000
key B
at 3657.000000000
key C
at 3663.000000000
key N
at 3668.000000000
key Space
', '1.0.0', 'ABC', 'claim-a', 'ticket-1', 'address', 1001, 2001, 'verified', 1, NULL, NULL, '', 6, 2407, 0, 0, 0, 2407000, 'bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb', '1.0.0', '{"result":"finished"}', 4001);
INSERT INTO public.runs VALUES (2, '39095ba4daca07af98c0cd96571ea3aedda9c71e7d8075e98030b503debc8ffc', '# quibroll 1.0.0
clock 08:00:00.02
at 15.000000000
key G
at 20.000000000
key 1
at 25.000000000
key Space
at 565.000000000
key Space
at 625.000000000
key Space
at 1165.000000000
key Space
at 1225.000000000
key Space
at 1765.000000000
key Space
at 1825.000000000
key Space
at 2365.000000000
key Space
at 2425.000000000
key Space
at 2965.000000000
key Space
at 3025.000000000
key Space
at 3655.000000000
key X
at 3656.000000000
key Y
at 3657.000000000
key Z
at 3663.000000000
key N
at 3668.000000000
key Space
', '1.0.0', 'XYZ', 'claim-b', 'ticket-2', 'address', 1002, 2002, 'verified', 1, NULL, NULL, '', 6, 1707, 0, 0, 1, 1707000, 'cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc', '1.0.0', '{"result":"finished"}', 4002);
INSERT INTO public.runs VALUES (3, '3e654e79300d80e7c96949c05b24a9f50f5a5db76b7b700d90b808973d838da2', '# quibroll 1.0.0
clock 08:00:00.03
at 15.000000000
key G
at 20.000000000
key 2
at 25.000000000
key Space
at 565.000000000
key Space
at 625.000000000
key Space
at 1165.000000000
key Space
at 1225.000000000
key Space
at 1765.000000000
key Space
at 1825.000000000
key Space
at 2365.000000000
key Space
at 2425.000000000
key Space
at 2965.000000000
key Space
at 3025.000000000
key Space
at 3565.000000000
key Space
at 3625.000000000
key Space
at 4165.000000000
key Space
at 4225.000000000
key Space
at 4765.000000000
key Space
at 4825.000000000
key Space
at 5365.000000000
key Space
at 5425.000000000
key Space
at 5965.000000000
key Space
at 6025.000000000
key Space
at 6565.000000000
key Space
at 6625.000000000
key Space
at 7255.000000000
key A
at 7256.000000000
key B
at 7257.000000000
key C
at 7263.000000000
key N
at 7268.000000000
key Space
', '1.0.0', 'ABC', 'claim-a', 'ticket-3', 'address', 1003, 2003, 'verified', 1, NULL, NULL, '', 12, 2834, 0, 0, 0, 2834000, 'dddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddddd', '1.0.0', '{"result":"finished"}', 4003);
INSERT INTO public.runs VALUES (4, '92dd28a39c3754d17c48970d10679e97c83b47439e605a9cc3db38606023f2dc', '# quibroll 1.0.0
clock 08:00:00.04
at 15.000000000
key G
at 20.000000000
key 1
at 25.000000000
key Space
at 565.000000000
key Space
at 625.000000000
key Space
at 1165.000000000
key Space
at 1225.000000000
key Space
at 1765.000000000
key Space
at 1825.000000000
key Space
at 2365.000000000
key Space
at 2425.000000000
key Space
at 2965.000000000
key Space
at 3025.000000000
key Space
at 3655.000000000
key S
at 3656.000000000
key P
at 3657.000000000
key D
at 3663.000000000
key N
at 3668.000000000
key Space
', '1.0.0', 'SPD', 'claim-c', 'ticket-4', 'address', 1004, 2004, 'verified', 1, NULL, NULL, '', 6, 1500, 0, 1, 1, 1500000, 'eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee', '1.0.0', '{"result":"finished"}', 4004);
INSERT INTO public.runs VALUES (5, '539e30e7b69db5596f0d855b90212180c59e5edcea4e0eeb375fa8f939035fc6', '# quibroll 1.0.0
clock 08:00:00.05
at 15.000000000
key G
at 20.000000000
key 1
at 25.000000000
key Space
at 565.000000000
key Space
at 625.000000000
key Space
at 1165.000000000
key Space
at 1225.000000000
key Space
at 1765.000000000
key Space
at 1825.000000000
key Space
at 2365.000000000
key Space
at 2425.000000000
key Space
at 2965.000000000
key Space
at 3025.000000000
key Space
at 3655.000000000
key F
at 3656.000000000
key F
at 3657.000000000
key F
at 3663.000000000
key N
at 3668.000000000
key Space
', '1.0.0', 'FFF', 'claim-c', 'ticket-5', 'address', 1005, 2005, 'verified', 1, NULL, NULL, '', 6, 3000, 1, 0, 0, 3000000, 'ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff', '1.0.0', '{"result":"finished"}', 4005);
INSERT INTO public.runs VALUES (6, '9cea164467a41d082d51288e7759d50a6c2015f3d22eda5b9383719e2b717822', '# quibroll 1.0.0
clock 08:00:00.06
at 15.000000000
key G
at 20.000000000
key 1
at 25.000000000
key Space
at 565.000000000
key Space
at 625.000000000
key Space
at 1165.000000000
key Space
at 1225.000000000
key Space
at 1765.000000000
key Space
at 1825.000000000
key Space
at 2365.000000000
key Space
at 2425.000000000
key Space
at 2965.000000000
key Space
at 3025.000000000
key Space
at 3655.000000000
key R
at 3656.000000000
key E
at 3657.000000000
key J
at 3663.000000000
key N
at 3668.000000000
key Space
', '1.0.0', 'REJ', 'claim-d', 'ticket-6', 'address', 1006, 2006, 'rejected', 1, NULL, NULL, 'the course did not finish', 6, 0, 0, 0, 1, 0, 'gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg', '1.0.0', '{"result":"finished"}', 4006);
INSERT INTO public.runs VALUES (7, '622412b4f174cf42a3a3c6621d36fee62b0d0e9c4fb5994af3154d335f30515b', '# quibroll 1.0.0
clock 08:00:00.07
at 15.000000000
key G
at 20.000000000
key 1
at 25.000000000
key Space
at 565.000000000
key Space
at 625.000000000
key Space
at 1165.000000000
key Space
at 1225.000000000
key Space
at 1765.000000000
key Space
at 1825.000000000
key Space
at 2365.000000000
key Space
at 2425.000000000
key Space
at 2965.000000000
key Space
at 3025.000000000
key Space
at 3655.000000000
key Q
at 3656.000000000
key U
at 3657.000000000
key E
at 3663.000000000
key N
at 3668.000000000
key Space
', '1.0.0', 'QUE', 'claim-d', 'ticket-7', 'address', 1007, 2007, 'queued', 0, NULL, NULL, '', 0, 0, 0, 0, 0, 0, '', '', '', 0);


--
-- Data for Name: tickets; Type: TABLE DATA; Schema: public; Owner: -
--

INSERT INTO public.tickets VALUES ('ticket-1', 2880001, 1001, 0, 1);
INSERT INTO public.tickets VALUES ('ticket-2', 2880002, 1002, 0, 1);
INSERT INTO public.tickets VALUES ('ticket-3', 2880003, 1003, 0, 1);
INSERT INTO public.tickets VALUES ('ticket-4', 2880004, 1004, 0, 1);
INSERT INTO public.tickets VALUES ('ticket-5', 2880005, 1005, 0, 1);
INSERT INTO public.tickets VALUES ('ticket-6', 2880006, 1006, 0, 1);
INSERT INTO public.tickets VALUES ('ticket-7', 2880007, 1007, 0, 1);
INSERT INTO public.tickets VALUES ('ticket-unused', 3240000, 5000, 18, 0);


--
-- Data for Name: verdicts; Type: TABLE DATA; Schema: public; Owner: -
--

INSERT INTO public.verdicts VALUES (1, 'lease-1', 'verified', 4001);
INSERT INTO public.verdicts VALUES (2, 'lease-2', 'verified', 4002);
INSERT INTO public.verdicts VALUES (3, 'lease-3', 'verified', 4003);
INSERT INTO public.verdicts VALUES (4, 'lease-4', 'verified', 4004);
INSERT INTO public.verdicts VALUES (5, 'lease-5', 'verified', 4005);
INSERT INTO public.verdicts VALUES (6, 'lease-6', 'rejected', 4006);


--
-- Name: runs_id_seq; Type: SEQUENCE SET; Schema: public; Owner: -
--

SELECT pg_catalog.setval('public.runs_id_seq', 7, true);


--
-- Name: runs runs_pkey; Type: CONSTRAINT; Schema: public; Owner: -
--

ALTER TABLE ONLY public.runs
    ADD CONSTRAINT runs_pkey PRIMARY KEY (id);


--
-- Name: runs runs_recording_sha256_key; Type: CONSTRAINT; Schema: public; Owner: -
--

ALTER TABLE ONLY public.runs
    ADD CONSTRAINT runs_recording_sha256_key UNIQUE (recording_sha256);


--
-- Name: tickets tickets_pkey; Type: CONSTRAINT; Schema: public; Owner: -
--

ALTER TABLE ONLY public.tickets
    ADD CONSTRAINT tickets_pkey PRIMARY KEY (id);


--
-- Name: runs_board; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX runs_board ON public.runs USING btree (course, speed_changed, status, forfeits, total_seconds, id);


--
-- Name: runs_claim; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX runs_claim ON public.runs USING btree (claim_hash);


--
-- Name: runs_waiting; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX runs_waiting ON public.runs USING btree (status, id);


--
-- Name: verdicts_run; Type: INDEX; Schema: public; Owner: -
--

CREATE INDEX verdicts_run ON public.verdicts USING btree (run_id);


--
-- PostgreSQL database dump complete
--

\unrestrict COw55kN2yzw9A2jRqKaBLOHS6DbEhP1uQE92Iwr01PLafZrlKlQQCyDNfgveXl9

